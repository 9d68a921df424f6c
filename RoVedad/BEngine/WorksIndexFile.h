// The works index "worksInfo.json" of the draft root: one object holding
// "worksInfos", an array of one entry per exported work, each identified by
// its "id" (a UUID, also the name of the work's folder "<root>/works/<id>").
//
// Every writer of the file (the works list, the work tiles, the export and
// the publish form) changes one entry at a time through Update or Remove:
// the file is read, that entry changed and the file written back atomically,
// under one lock, so a writer never puts back entries from an older copy and
// keys it does not know stay as they were. A file that does not parse is
// kept aside and rebuilt from what can still be read of it (see
// draftindex::ModifyIndexFile).
//
// Any thread; a mutex serialises the writers of this process and a lock file
// ("worksInfo.json.lock") those of other processes. Top-level keys other
// than "worksInfos" are kept.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace worksindex {

// File name and array key.
extern const char* const kFileName;
extern const char* const kKey;

// "<root>/worksInfo.json".
QString IndexPath(const QString& root);

// "<root>/works/<id>" when id is a UUID and that folder lies under the real
// draft root (no link on the way); empty otherwise (logged).
QString WorkFolderOf(const QString& root, const QString& id);

// Changes the entry of id. change gets the first entry whose "id" equals id,
// or an empty object when there is none, and edits it in place; it returns
// false to leave the file untouched. An existing entry is replaced where it
// stands; a new one (change filled the empty object) is appended with its
// "id" set. Refuses an id that is not a UUID. False when refused or the file
// could not be written.
bool Update(const QString& root, const QString& id, const std::function<bool(QJsonObject&)>& change);

// The general read-modify-write: change edits the whole array (false leaves
// the file untouched). False when the lock was not had in time or the file
// could not be written.
bool Modify(const QString& root, const std::function<bool(QJsonArray&)>& change);

// Removes every entry whose "id" equals id; true when the file holds none
// afterwards (also when there was none to remove).
bool Remove(const QString& root, const QString& id);

}  // namespace worksindex

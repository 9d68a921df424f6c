// Reading and writing the small JSON index files of the draft root
// ("draftInfo.json", "storyline/stroyDraftInfo.json"). Each holds one object
// with one key whose value is an array of entries identified by "id".
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace draftindex {

// Puts entry into the array under key of the index file at path: the first
// element with the same "id" is replaced in place, otherwise the entry goes to
// the front. The new file holds only key. A missing file starts empty. A file
// that does not parse is kept aside ("<name>.damaged-<time>") and the array
// starts from rebuild(damaged bytes). The file is replaced atomically. False
// when it could not be written.
bool UpdateIndexFile(const QString& path, const QString& key, const QJsonObject& entry,
                     const std::function<QJsonArray(const QByteArray&)>& rebuild);

// Rebuilds the draft index array from the draft folders under root: one entry
// per folder named by a draft id that holds a JSON file or the marker file,
// newest first. An entry of that id that can still be read from the damaged
// index text keeps its values (name, ids, duration); others get the time of
// the last save as name.
QJsonArray RebuildDraftEntries(const QString& root, const QByteArray& damaged);

// Rebuilds the storyline index array from the folders of storylineRoot, with
// what can still be read of each entry from the damaged index text.
QJsonArray RebuildStorylineEntries(const QString& storylineRoot, const QByteArray& damaged);

}  // namespace draftindex

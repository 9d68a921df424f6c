// Reading and writing the small JSON index files of the draft root
// ("draftInfo.json", "storyline/stroyDraftInfo.json"). Each holds one object
// with one key whose value is an array of entries identified by "id".
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace draftindex {

// Rebuilds an index array from the damaged bytes of the file (which may be
// empty).
using Rebuild = std::function<QJsonArray(const QByteArray&)>;

// The one read-modify-write of an index file: reads the array under key,
// lets change edit it and, when change returns true, writes a file holding
// key (and, with keepOtherKeys, the file's other top-level keys as they
// were), atomically. A missing file starts empty. A file that does not
// parse, is not an object whose key holds an array, or is larger than a
// draft file may be, is kept aside ("<name>.damaged-<time>") and the array
// starts from rebuild(its bytes). A file that is a symbolic link is neither
// read nor written through (logged). False when it could not be written.
bool ModifyIndexFile(const QString& path, const QString& key, const std::function<bool(QJsonArray&)>& change,
                     const Rebuild& rebuild, bool keepOtherKeys = false);

// Puts entry into the array under key of the index file at path: the first
// element with the same "id" is replaced in place, otherwise the entry goes to
// the front (through ModifyIndexFile).
bool UpdateIndexFile(const QString& path, const QString& key, const QJsonObject& entry, const Rebuild& rebuild);

// The entries that can still be read from a damaged index text, in the order
// they appear: flat objects whose "id" is a UUID, the first of each id.
QJsonArray SalvageEntries(const QByteArray& damaged);

// True when the draft folder can open: a real folder under root (no link on
// the way) holding a regular "*.json" file of at most the draft file limit,
// or an earlier product's "*.xml" project to convert.
bool HoldsOpenableDraft(const QString& root, const QString& folder);

// Rebuilds the draft index array from the draft folders under root: one entry
// per folder named by a draft id that can open, newest first. An entry of
// that id that can still be read from the damaged index text keeps its
// values (name, ids, duration); others get the time of the last save as name.
QJsonArray RebuildDraftEntries(const QString& root, const QByteArray& damaged);

// Rebuilds the storyline index array from the folders of storylineRoot, with
// what can still be read of each entry from the damaged index text.
QJsonArray RebuildStorylineEntries(const QString& storylineRoot, const QByteArray& damaged);

// Removes the temporary files that an interrupted atomic write of the index
// file at path left beside it ("<name>.XXXXXX") when they are older than
// olderThanSecs; damaged copies kept aside stay. The number removed.
int RemoveStaleTemporaries(const QString& path, int olderThanSecs);

}  // namespace draftindex

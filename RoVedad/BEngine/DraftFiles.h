// How draft storage touches files under the draft root. The root is the
// user's, but what lies in it may not be: a folder or file there can be a
// symbolic link to anywhere, or far larger than any draft. So nothing is read,
// written or deleted through a link, every folder used must really lie under
// the real draft root, and snapshot and index files are read in one bounded
// read.
#pragma once

#include <QByteArray>
#include <QString>

namespace draftfiles {

// Largest snapshot or index file read or written: far beyond any real draft
// (a draft of a thousand clips takes a few megabytes); anything larger counts
// as damaged.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

// True when path itself is a symbolic link (whatever it points to).
bool IsSymLink(const QString& path);

// True when path is no symbolic link and its real path lies under the real
// path of root; a path with nothing there yet counts (it is made under root).
// Logs what it refuses.
bool StaysUnder(const QString& path, const QString& root);

enum class ReadResult {
    Ok,
    Missing,   // nothing there
    Link,      // a symbolic link: not opened
    TooLarge,  // more than kMaxFileBytes, or no regular file
    Failed,    // could not be read
};

// Reads the whole regular file at path (no link followed), at most
// kMaxFileBytes, in one pass.
ReadResult ReadBounded(const QString& path, QByteArray* bytes);

}  // namespace draftfiles

// Packing the log folder into the archive that the crash and log upload
// sends, and the clean-ups of the dump and archive folders.
//
// The archive holds the regular files below the log folder, entry by entry,
// with paths relative to it ("kivo-pc-mac-ui.log", "dump/completed/<id>.core").
// Symbolic links are never followed or packed, and reports still being
// written ("dump/pending/") are left out. Text outside "dump/" has its
// secrets replaced by "[redacted]" (see RedactLine). The archive is written
// as "<name>.part" and renamed into place only when complete.
#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {
namespace logarchive {

struct PackResult {
    bool ok = false;
    QString error;  // what failed, with the file it concerns
    int entries = 0;
    qint64 inputBytes = 0;
};

PackResult PackLogFolder(const QString& logFolder, const QString& archivePath);

// Replaces the values of Cookie, Set-Cookie and Authorization headers (to the
// end of the line, or the closing quote) and of the pairs SESSDATA, velt_jct,
// csrf, csrf_token, access_key, access_token, sign and appkey (to the next
// separator) by "[redacted]". Names match case-insensitively and only as
// whole words followed by "=" or ":". The text is one line without its end.
QByteArray RedactLine(const QByteArray& line);

// Deletes the non-hidden regular files lying directly in the folder;
// sub-folders, hidden files and links stay. Nothing when the folder is
// missing. Failures are ignored.
void DeleteLooseFiles(const QString& folder);

// Of the non-hidden regular files directly in the folder, deletes all but
// the `keep` whose names sort highest (byte order). Nothing when the folder
// is missing or holds no more than `keep`.
void RemoveOldDumpFiles(const QString& folder, int keep);

// Creates the archive folder, or empties it of loose files (as
// DeleteLooseFiles). False when the folder cannot be created.
bool PrepareArchiveFolder(const QString& folder);

}  // namespace logarchive
}  // namespace kivo

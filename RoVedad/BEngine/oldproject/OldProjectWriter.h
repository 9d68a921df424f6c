#pragma once
// Reading an old project file safely and writing its conversion into the
// draft folder.
//
// Order on disk: the stills, then "project.json", then the marker
// "TransformOldDraft.ini"; each through QSaveFile, so a kill leaves either
// nothing new or complete files. Everything is written only inside the
// draft folder, which must be a real folder (its canonical path, no link on
// the way); the XML file is never written. A failure or a cancel removes the
// stills this run made and writes nothing else.

#include "OldProjectReader.h"

namespace oldproject {

extern const char* const kMarkerName;  // "TransformOldDraft.ini"
extern const char* const kDraftName;   // "project.json"
constexpr qint64 kMaxProjectBytes = qint64(64) << 20;

// Reads the XML file: a regular file (not a link) of at most 64 MiB.
// kOk, or kUnreadable with `bytes` empty.
int ReadProjectFile(const QString& path, QByteArray& bytes);

// Writes a successful conversion into `draftDir`. kOk, kWriteFailed,
// kBadMaterial (a still could not be made) or kCancelled.
int WriteConversion(const QString& draftDir, const Conversion& conversion, const Services& services);

// The whole conversion of `draftDir`/`xmlName` on the calling thread:
// read, convert, write. Reports 100 per cent when done.
int ConvertOldProject(const QString& draftDir, const QString& xmlName, const Services& services);

}  // namespace oldproject

// Per-user data files ("ab.dat", "ui.dat" ...): JSON objects stored as Qt
// binary JSON, written atomically. A file that cannot be parsed is moved
// aside ("<file>.corrupt-<time>") with a log line and reads as empty.
#pragma once

#include <QJsonObject>
#include <QString>

namespace kivo {

enum class DataFileStatus { Ok, Missing, SetAside, Unreadable };

// Reads the object; plain JSON text is accepted as well.
QJsonObject ReadDataFile(const QString& path, DataFileStatus* status = nullptr);
// Writes the object as binary JSON through a temporary file and rename.
bool WriteDataFile(const QString& path, const QJsonObject& object);
// Moves a damaged file aside under a name no other file has, with a log
// line; returns the new name (empty when it failed).
QString SetFileAside(const QString& path, const QString& why);

}  // namespace kivo

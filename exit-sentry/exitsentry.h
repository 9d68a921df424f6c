// exitsentry: watches one editor process and, when it has ended without
// saying it ended normally, packs and uploads the editor's logs.
//
//   exitsentry <token> <archive name> <archive folder> <log folder> <pid> <exit-status file>
//
// The token must equal the configured launch token (crash_upload.ini,
// "sentry_token": 40 printable characters). The archive name must be a plain
// file name; the archive and log folders must be the local data folder's
// "/zip" and "/log"; the pid a decimal number above 1. Anything else ends the
// program with 0 before it touches a file. A process counts as ended when it
// is gone, a zombie, or its start time has changed (its pid was reused). The
// exit-status file holds "<pid> <status>"; status 2 for that pid is a normal
// exit. The exit code is 0 in every case; nothing is printed or logged.
#pragma once

#include <QString>
#include <string>

namespace kivo {
namespace exitsentry {

// The whole run, after the program name.
int Run(int argc, char** argv);

// Normal exactly when the file is readable, not empty, and holds the pid
// followed by 2.
bool IsKIVOExitNormally(const std::string& exitFile, long long pid);

// Whether the process runs: it exists and is not a zombie.
bool IsKIVOAlive(long long pid);

// The process's start time in clock ticks since boot; false when it has none.
bool ProcessStartTime(long long pid, unsigned long long* startTime);

// Waits until the process has ended (gone, a zombie, or another process
// under the same pid); looks at least every pollMs.
void WaitForEnd(long long pid, int pollMs = 2000);

// Deletes the loose files of "<log folder>/dump".
void DeleteDumpFolderContents(const QString& logFolder);

}  // namespace exitsentry
}  // namespace kivo

// What KIVOHandler does with one crash record from the editor:
//
//   1. stop every thread of the editor (ptrace);
//   2. write "<dump>/pending/<id>.core.part" and "<id>.json.part", then move
//      them to "<dump>/completed/<id>.core" and "<id>.json" and keep the
//      newest five reports;
//   3. append the crash-report block to the device-information log;
//   4. let the threads go and acknowledge, so the editor ends at once;
//   5. only then pack the log folder and upload it (kivo_log_uploader.h).
//
// The log folder is the parent of the dump folder; the archive folder is
// "<its parent>/zip/".
#pragma once

#include "CrashDatabase.h"
#include "crash_protocol.h"

#include <QString>
#include <functional>
#include <map>
#include <string>

namespace kivo {

struct HandlerOptions {
    QString database;                                // --database
    QString metricsDir;                              // --metrics-dir
    std::map<std::string, std::string> annotations;  // --annotation=key=value
    bool noRateLimit = false;                        // --no-rate-limit
    int handshakeFd = -1;                            // --handshake-fd
    int stateFd = -1;                                // --state-fd
    QString url;                                     // --url (ignored: this handler never uses the database's uploader)
};

// Parses the command line; false (and the reason) for an unknown option or a
// missing value.
bool ParseHandlerOptions(int argc, char** argv, HandlerOptions* out, std::string* error);

struct CrashOutcome {
    QString reportId;
    bool dumped = false;  // a core was written
    size_t threads = 0;
    uint64_t coreBytes = 0;
};

// Steps 1 to 4. `acknowledge` is called once the threads are released (with
// the ack status), whatever happened before.
CrashOutcome HandleCrashRecord(pid_t peer, const crash::CrashRecord& record, const crash::StatePage* state,
                               const HandlerOptions& options, const std::function<void(uint32_t)>& acknowledge);

// Step 5, for the report's archive name.
void PackAndUploadAfterCrash(const HandlerOptions& options, const QString& reportId);

// Log folder and archive folder for a database folder (a trailing separator
// is ignored).
QString LogFolderOf(const QString& database);
QString ArchiveFolderOf(const QString& database);

}  // namespace kivo

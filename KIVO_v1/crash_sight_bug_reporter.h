// The log-archive name shared by the log uploads, and the entry points of an
// in-process bug reporter, which this editor does not run.
#pragma once

#include <string>

namespace kivo {

// The current archive name, made on first use:
// "<yyyy-MM-dd-HH-mm-ss-zzz>_<UPPER-CASE UUID>_<user id>_Kivo-Mac-dump-log.zip".
// Two fetches without a reset give the same name. Any thread.
std::string FetchZipUploadFileName();

// Makes a new archive name and keeps it as the current one. Any thread.
void ResetZipuploadFileName();

// Development build: logs "Dev Environment, CrashSight Don't Report Bug"
// and returns true. Otherwise returns false and does nothing.
bool InitBugReporter();

// Appends the crash-report block to the device-information log through the
// crash-report manager; what that returns. Not installed anywhere: the
// crash handler program writes the block after a crash.
bool CrashCallbackFunc(int, const char*);

// Hooks of an in-process reporter; they do nothing.
void ReportException(int, const char*, const char*, const char*, const char*);
void WriteMirelLogAddrToCustomLog(const std::string&);
void RegisterCrashCallBackFunc();

}  // namespace kivo

// Starting the crash handler at the editor's start-up, and the clean-up of
// loose files in the dump folder.
#pragma once

#include <QString>

namespace kivo {

// Removes the loose files of the dump folder, opens the crash-report
// database there and starts "<program folder>/KIVOHandler" with the dump
// folder as database and metrics folder, the annotation "format=elf-core"
// and "--no-rate-limit". True when the handler runs, has answered the
// hand-shake and the capture is installed. Call once, early in main, on the
// main thread, after the application name is set and before any other
// thread starts.
bool InitCrashpadBugReporter();

// The same with another handler program (tools and tests).
bool InitCrashpadBugReporterWithHandler(const QString& handlerPath);

// Deletes the non-hidden regular files lying directly in the folder;
// sub-folders stay. Failures are ignored.
void DeleteDumpFolderContents(const QString& folder);

}  // namespace kivo

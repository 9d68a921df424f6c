// Packing the log folder for the editor's uploads, off the GUI thread. All
// packings run one after another on one worker (niced, so it yields to the
// GUI thread), so one never empties the archive folder under another.
#pragma once

#include "LogArchive.h"

#include <QObject>
#include <QString>
#include <functional>

namespace kivo {

struct LogPackingJob {
    QString logFolder;
    QString dumpFolder;  // pruned to keepDumps loose files first
    int keepDumps = 5;
    QString archiveFolder;  // created, or emptied of loose files
    QString archiveName;
};

// Runs the job on the packing worker; `done` runs on the context's thread
// with the result and the archive's path, unless the context is gone.
void PackLogsInBackground(const LogPackingJob& job, QObject* context,
                          std::function<void(const logarchive::PackResult&, const QString&)> done);

}  // namespace kivo

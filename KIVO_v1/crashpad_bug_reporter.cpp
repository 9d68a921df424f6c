#include "crashpad_bug_reporter.h"

#include "CrashDatabase.h"
#include "CrashUpload.h"
#include "LogArchive.h"
#include "PosUtil.h"
#include "crash_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace kivo {

// The editor's handle on the crash-report database, one per process; a
// second start replaces it.
std::unique_ptr<crashdb::Database> database;

void DeleteDumpFolderContents(const QString& folder) { logarchive::DeleteLooseFiles(folder); }

bool InitCrashpadBugReporter()
{
    return InitCrashpadBugReporterWithHandler(crashupload::ProgramFolder() + QStringLiteral("/KIVOHandler"));
}

bool InitCrashpadBugReporterWithHandler(const QString& handlerPath)
{
    const QString dump = PosUtil::GetDumpPos() + QLatin1Char('/');
    DeleteDumpFolderContents(dump);
    QDir().mkpath(dump);

    auto db = std::make_unique<crashdb::Database>();
    if (!crashdb::Open(dump, db.get())) {
        database.reset();
        return false;
    }
    database = std::move(db);

    crashcapture::StartOptions options;
    options.handlerPath = QFile::encodeName(handlerPath).toStdString();
    options.database = QFile::encodeName(dump).toStdString();
    options.annotations["format"] = "elf-core";
    options.noRateLimit = true;
    std::string error;
    if (!crashcapture::Start(options, &error)) {
        std::fprintf(stderr, "crash capture: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace kivo

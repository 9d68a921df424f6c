#include "crash_sight_bug_reporter.h"

#include "ProjectInfo.h"
#include "crash_report_manager.h"

#include <KivoLog.h>

#include <QDateTime>
#include <QUuid>

#include <mutex>

namespace kivo {

namespace {
std::mutex g_nameMutex;
// The current log-archive name; empty until the first fetch.
std::string kFileName;

// The signed-in user's id. No profile is read by this editor yet; 0 stands
// for "nobody signed in".
long long currentUserId() { return 0; }

std::string makeName()
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss-zzz"));
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return (time + QLatin1Char('_') + uuid + QLatin1Char('_') + QString::number(currentUserId()) +
            QStringLiteral("_Kivo-Mac-dump-log.zip"))
        .toStdString();
}
}  // namespace

std::string FetchZipUploadFileName()
{
    std::lock_guard<std::mutex> lock(g_nameMutex);
    if (kFileName.empty())
        kFileName = makeName();
    return kFileName;
}

void ResetZipuploadFileName()
{
    std::string name = makeName();
    std::lock_guard<std::mutex> lock(g_nameMutex);
    kFileName.swap(name);
}

bool InitBugReporter()
{
    if (!ProjectInfo::IsDevEnv())
        return false;
    KLOG_INFO("Dev Environment, CrashSight Don't Report Bug");
    return true;
}

bool CrashCallbackFunc(int, const char*) { return BCrashReportInfoManager::Inst()->ReportInfoToLog(); }

void ReportException(int, const char*, const char*, const char*, const char*) {}

void WriteMirelLogAddrToCustomLog(const std::string&) {}

void RegisterCrashCallBackFunc() {}

}  // namespace kivo

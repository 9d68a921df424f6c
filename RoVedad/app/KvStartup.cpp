#include "KvStartup.h"

#include "PCSystemInfo.h"
#include "PathUtil.h"
#include "PosUtil.h"
#include "ProjectInfo.h"

#include <KivoLog.h>

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QUrl>
#include <QUrlQuery>

#include <unistd.h>

static void initKivoResources()
{
    Q_INIT_RESOURCE(kivo_res);
    Q_INIT_RESOURCE(kivo_translations);
}

namespace kivo {

void InitResources()
{
    static const bool done = [] {
        initKivoResources();
        return true;
    }();
    (void)done;
}

bool InitLogging()
{
    const QString logDir = PosUtil::GetLogPos();
    PathUtil::CreateDirPath(logDir.toStdString());
    PathUtil::CreateDirPath(PosUtil::GetDumpPos().toStdString());
    KIVO_LOG::KivoLogger::SetDevelopmentBuild(ProjectInfo::IsDevEnv());
    auto& entry = KIVO_LOG::KivoLogEntry::Inst();
    const int main = entry.CreateLogger(logDir.toStdString(), KIVO_LOG::gLogName, KIVO_LOG::gMainLogger);
    entry.CreateLogger(logDir.toStdString(), KIVO_LOG::gSdkLogName, KIVO_LOG::gSdkLogger);
    return main == 0;
}

void LogStartupBlock(int argc, char** argv)
{
    PCSystemInfo info;
    KLOG_SDK_INFO("================ Kivo start ================");
    KLOG_SDK_INFO("version {} build {} platform {}{}", ProjectInfo::GetProjectVersion().toStdString(),
                  ProjectInfo::GetProjectBuild().toStdString(), ProjectInfo::GetPlatform().toStdString(),
                  ProjectInfo::IsDevEnv() ? " (development build)" : "");
    KLOG_SDK_INFO("pid {} arguments {}", static_cast<long>(getpid()), argc);
    KLOG_SDK_INFO("Qt {} (built with {}) platform {}", qVersion(), QT_VERSION_STR,
                  QGuiApplication::platformName().toStdString());
    KLOG_SDK_INFO("system {} kernel {}", info.GetOsVersion(), QSysInfo::kernelVersion().toStdString());
    KLOG_SDK_INFO("cpu {} cores {} ram {:.1f} GB disk {:.1f} GB", info.GetCpuName(), info.GetCpuCores(),
                  info.GetTotalRamGB(), info.GetSystemDiskTotalSizeGB());
    KLOG_SDK_INFO("local data {} cache {}", PosUtil::GetLocalDataPos().toStdString(),
                  PosUtil::GetCachePos().toStdString());
    KLOG_SDK_INFO("============================================");
}

bool LoadStyleSheet(QApplication& app)
{
    QFile file(QStringLiteral(":/res/main.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        KLOG_ERROR("cannot read the application style sheet");
        return false;
    }
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

bool InstallTranslations(QApplication& app)
{
    auto* tr = new QTranslator(&app);
    if (!tr->load(QStringLiteral(":/translations/RoVedad_zh.qm"))) {
        KLOG_ERROR("cannot load the Chinese translation");
        delete tr;
        return false;
    }
    app.installTranslator(tr);
    return true;
}

LaunchMessage ParseLaunchMessage(const QString& message)
{
    LaunchMessage out;
    const QString text = message.trimmed();
    static const QString prefix = QStringLiteral("kivo://showCloudDraft");
    if (!text.startsWith(prefix))
        return out;
    const QString rest = text.mid(prefix.size());
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('?')) && !rest.startsWith(QLatin1Char('/')))
        return out;
    const QUrl url(text);
    if (!url.isValid() || url.scheme() != QLatin1String("kivo"))
        return out;
    out.kind = LaunchMessage::ShowCloudDraft;
    const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (plainId.match(id).hasMatch())
        out.cloudDraftId = id;
    return out;
}

}  // namespace kivo

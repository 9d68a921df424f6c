#include "ProjectInfo.h"

#include <mutex>

namespace {
std::mutex g_sdkMutex;
std::function<QString()> g_sdkProvider;
QString g_sdkVersion;
bool g_sdkKnown = false;
}  // namespace

QString ProjectInfo::GetProjectVersion() { return QStringLiteral("3.4.9"); }

QString ProjectInfo::GetProjectBuild() { return QStringLiteral("18221676"); }

QString ProjectInfo::GetPlatform() { return QStringLiteral("kivo_mac"); }

QString ProjectInfo::GetSDKVersion(const QString&)
{
    std::lock_guard<std::mutex> lock(g_sdkMutex);
    if (!g_sdkKnown && g_sdkProvider) {
        g_sdkVersion = g_sdkProvider();
        g_sdkKnown = true;
    }
    return g_sdkVersion;
}

void ProjectInfo::SetSDKVersionProvider(std::function<QString()> provider)
{
    std::lock_guard<std::mutex> lock(g_sdkMutex);
    g_sdkProvider = std::move(provider);
    g_sdkKnown = false;
    g_sdkVersion.clear();
}

bool ProjectInfo::IsDevEnv()
{
#ifdef KIVO_DEV_BUILD
    return true;
#else
    return false;
#endif
}

bool ProjectInfo::IsUsingBreakpad() { return !IsDevEnv(); }

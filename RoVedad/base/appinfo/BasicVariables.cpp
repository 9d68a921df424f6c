#include "BasicVariables.h"

#include "KvLocalSettings.h"

#include <QMap>

#include <atomic>

namespace BasicVariables {

const QString avatarFile = QStringLiteral("af.jpg");
const QString loginInfoFile = QStringLiteral("lsi.dat");
const QString loginDataFile = QStringLiteral("lgdd.dat");
const QString userProfileFile = QStringLiteral("upp.dat");
const QString sessDataFile = QStringLiteral("ssdd.dat");
const QString upgradeInfoFile = QStringLiteral("ui.dat");
const QString abDataFile = QStringLiteral("ab.dat");
const QString checkUpdateType = QStringLiteral("&client_type=1");
const QString kuvid = QStringLiteral("&kuvid=");

QString package_download_url;
QString FandQHtml;
QString feedbackHtml;
QString privacyUrl;
QString protocolUrl;
QString customServiceUrl;
QString officeSiteUrl;
QString onlineTutorialUrl;
QString netApi_checkUpdate;
QString url_upgradeInfoFromAppStore;
QString loginHtml;
QString avatarUrl;
QString identityCheck;
QString oldSDKUrl;
QString uatOldSDKUrl;
QString ttsCloneUrl;
QString ttsCloneProtocolUrl;
QString userIDUrl;
QString ttvGuideUrl;

namespace {
const QMap<QString, QString>& defaults()
{
    static const QMap<QString, QString> d = {
        {QStringLiteral("main_site"), QStringLiteral("https://www.kivoapp.com")},
        {QStringLiteral("member_site"), QStringLiteral("https://member.kivoapp.com")},
        {QStringLiteral("api_host"), QStringLiteral("https://api.kivoapp.com")},
        {QStringLiteral("static_host"), QStringLiteral("https://s1.kivoapp.com")},
        {QStringLiteral("file_host"), QStringLiteral("http://files.kivoapp.com")},
        {QStringLiteral("chat_host"), QStringLiteral("https://chat.kivoapp.com")},
        {QStringLiteral("account_site"), QStringLiteral("https://account.kivoapp.com")},
        {QStringLiteral("office_site"), QStringLiteral("https://kivo.kivoapp.com")},
        {QStringLiteral("short_link_host"), QStringLiteral("https://b.kivoapp.com")},
        {QStringLiteral("app_store_lookup"),
         QStringLiteral("https://itunes.apple.com/lookup?bundleId=com.kivoapp.kivo&country=cn")},
        {QStringLiteral("package_download"), QStringLiteral("https://kivo.kivoapp.com/download")},
        {QStringLiteral("chat_query"), QStringLiteral("sysNum=kivo&groupId=1&robotFlag=1")},
    };
    return d;
}
}  // namespace

QString Host(const QString& key)
{
    KvLocalSettings settings(QStringLiteral("hosts"));
    QString value = settings.value(key, defaults().value(key)).toString().trimmed();
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

namespace {
std::atomic<bool> g_initialised{false};
}

void EnsureInitialized()
{
    if (!g_initialised)
        Init();
}

void Init()
{
    g_initialised = true;
    const QString main = Host(QStringLiteral("main_site"));
    const QString member = Host(QStringLiteral("member_site"));
    const QString api = Host(QStringLiteral("api_host"));
    const QString stat = Host(QStringLiteral("static_host"));
    const QString account = Host(QStringLiteral("account_site"));
    package_download_url = Host(QStringLiteral("package_download"));
    FandQHtml = main + QStringLiteral("/blackboard/activity-F6ORYcJA4P.html");
    feedbackHtml = main + QStringLiteral("/blackboard/activity-jSvuobas4j.html");
    privacyUrl = member + QStringLiteral("/studio/pemstrak/kivo/private_protocol");
    protocolUrl = member + QStringLiteral("/studio/pemstrak/kivo/user_protocol");
    customServiceUrl = Host(QStringLiteral("chat_host")) + QStringLiteral("/v2/chat/pc/index.html?") +
                       Host(QStringLiteral("chat_query"));
    officeSiteUrl = Host(QStringLiteral("office_site"));
    onlineTutorialUrl = Host(QStringLiteral("short_link_host")) + QStringLiteral("/kivo-tutorial");
    netApi_checkUpdate = api + QStringLiteral("/x/kivo/pc/upgrade/v2?version=");
    url_upgradeInfoFromAppStore = Host(QStringLiteral("app_store_lookup"));
    loginHtml = main + QStringLiteral("/blackboard/redpack/activity-SmKSdcdg2L.html");
    avatarUrl = api + QStringLiteral("/x/mvp/myinfo");
    identityCheck = api + QStringLiteral("/x/creative-tool/kivo/voice/clone/identity");
    oldSDKUrl = stat + QStringLiteral("/ruv/seed/divozev/short/cols/iframe.html");
    uatOldSDKUrl = oldSDKUrl;
    ttsCloneUrl = main + QStringLiteral("/blackboard/kivo-voice-clone-guide.html");
    ttsCloneProtocolUrl = main + QStringLiteral("/blackboard/kivo-voice-clone-protocol.html");
    userIDUrl = account + QStringLiteral("/account/realname/identify");
    ttvGuideUrl = Host(QStringLiteral("file_host")) + QStringLiteral("/kivo_app/ttv_guide.mp4");
}

}  // namespace BasicVariables

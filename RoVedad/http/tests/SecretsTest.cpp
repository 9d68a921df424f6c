// Login cookies and the CSRF token: they reach the API host and nothing
// else, follow the profile's sign-in and sign-out, and never reach a log.
#include "BannerCenter.h"
#include "CloudDraftCenter.h"
#include "KvLocalSettings.h"
#include "MaterialCenter.h"
#include "PosUtil.h"
#include "UserProfile.h"
#include "WebApiHosts.h"
#include "WebApiTestSupport.h"

#include <KivoLog.h>
#include <spdlog/spdlog.h>

#include <QDirIterator>

#include <gtest/gtest.h>

using webapitest::Call;
using webapitest::Field;

namespace {
QString cookieHeader(const QJsonObject& entry) { return entry.value("headers").toObject().value("cookie").toString(); }

// Every file below the folder that holds the text.
QStringList filesHolding(const QString& folder, const QByteArray& text)
{
    QStringList hits;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            hits << f.fileName();
    }
    return hits;
}
}  // namespace

TEST(WebApiSecrets, CookiesGoToTheApiHostOnlyAndNeverIntoTheLog)
{
    KvPlatformServer& server = webapitest::Server();
    server.Reset();
    auto material = CHttpMaterialCenter::GetInstance()->registry;
    auto cloud = CHttpCloudDraftCenter::GetInstance()->registry;
    auto banner = CHttpBannerCenter::GetInstance()->m_pDataComponent;

    UserProfile::GetProfile()->SetLogin(4242, QStringLiteral("velt_jct=tokQ7; SESSDATA=sesQ7"));
    // The jar changes on the next event-loop turn, not inside the signal.
    QCoreApplication::processEvents();

    Call<CReqBgmPlay>(*material);
    const QString cookie = cookieHeader(webapitest::LastRequest("/x/material/bgm/play"));
    EXPECT_TRUE(cookie.contains("velt_jct=tokQ7")) << cookie.toStdString();
    EXPECT_TRUE(cookie.contains("SESSDATA=sesQ7")) << cookie.toStdString();
    EXPECT_EQ(Field(webapitest::LastRequest("/x/material/bgm/play"), "query", "mid"), "4242");

    Call<CReqBannerPost>(*banner);
    const QJsonObject bannerSeen = webapitest::LastRequest("/x/kivo/banner");
    EXPECT_TRUE(bannerSeen.value("headers").toObject().value("host").toString().startsWith("localhost"));
    EXPECT_EQ(cookieHeader(bannerSeen), "");

    Call<CReqCloudDraftRename>(*cloud, [](CReqCloudDraftRename& r) { r.draft_name = "n"; });
    EXPECT_EQ(Field(webapitest::LastRequest("/x/creative-tool/draft/update"), "form", "csrf"), "tokQ7");
    Call<CReqDeleteTTSClone>(*material, [](CReqDeleteTTSClone& r) { r.id = "9"; });
    EXPECT_EQ(Field(webapitest::LastRequest("/x/creative-tool/digital/voice/delete"), "query", "csrf"), "tokQ7");

    UserProfile::GetProfile()->Logout();
    QCoreApplication::processEvents();
    Call<CReqBgmPlay>(*material);
    EXPECT_EQ(cookieHeader(webapitest::LastRequest("/x/material/bgm/play")), "");
    Call<CReqCloudDraftDel>(*cloud);
    EXPECT_FALSE(
        webapitest::LastRequest("/x/creative-tool/draft/batch/delete").value("form").toObject().contains("csrf"));

    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
    const QString logs = PosUtil::GetLogPos();
    ASSERT_FALSE(filesHolding(logs, "web API").isEmpty()) << "the requests were not logged at all";
    EXPECT_EQ(filesHolding(logs, "tokQ7"), QStringList());
    EXPECT_EQ(filesHolding(logs, "sesQ7"), QStringList());
}

TEST(WebApiSecrets, CsrfIsTheFirstWellFormedVeltJct)
{
    struct Case {
        const char* cookie;
        const char* csrf;
    };
    for (const Case& c :
         {Case{"a=1; velt_jct=first; velt_jct=second", "first"}, Case{" velt_jct = spaced ;x=y", "spaced"},
          Case{"velt_jct=a=b; velt_jct=c", "c"}, Case{"VELT_JCT=upper", ""}, Case{"", ""}}) {
        EXPECT_EQ(UserProfile::CsrfOf(c.cookie), c.csrf) << c.cookie;
    }
    const auto cookies = UserProfile::ParseCookie(" a = 1 ; b=2=3; c; d=");
    ASSERT_EQ(cookies.size(), 2);
    EXPECT_EQ(cookies[0].name(), "a");
    EXPECT_EQ(cookies[0].value(), "1");
    EXPECT_EQ(cookies[1].name(), "d");
    EXPECT_EQ(cookies[1].value(), "");
}

TEST(WebApiSecrets, RootsAreHttpsExceptOnLoopback)
{
    webapitest::Server();
    KvLocalSettings hosts("hosts");
    const QString saved = hosts.value("static_host").toString();
    struct Case {
        const char* setting;
        const char* root;
    };
    for (const Case& c : {Case{"http://files.example.com", "https://files.example.com"},
                          Case{"http://127.0.0.1:8000", "http://127.0.0.1:8000"},
                          Case{"https://s.example.com/", "https://s.example.com"}}) {
        hosts.setValue("static_host", c.setting);
        hosts.writeNow();
        EXPECT_EQ(kivo::webapi::SecureRoot("static_host"), c.root) << c.setting;
    }
    hosts.setValue("static_host", saved);
    hosts.writeNow();
    EXPECT_EQ(kivo::webapi::LoggableUrl(QUrl("https://u:p@h.example/x/y?csrf=tok#f")), "https://h.example/x/y");
}

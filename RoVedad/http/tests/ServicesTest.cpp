// The feature flags and the experiments ask the platform through the
// requesters the web API installs.
#include "BABManager.h"
#include "KvFeatureFlag.h"
#include "MaterialCenter.h"
#include "WebApiServices.h"
#include "WebApiTestSupport.h"

#include <gtest/gtest.h>

TEST(WebApiServices, InstalledRequestersFeedTheFlagsAndExperiments)
{
    KvPlatformServer& server = webapitest::Server();
    server.Reset();
    kivo::webapi::InstallServiceRequesters();

    auto* flags = KvFeatureFlag::shareInstance();
    flags->showHumanPart = true;
    bool called = false, answered = false;
    flags->requestResult([&](bool ok) {
        called = true;
        answered = ok;
    });
    ASSERT_TRUE(kivotest::WaitFor([&] { return called; }, 15000));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(flags->showHumanPart);  // the fixture's "human_type": false

    auto ab = BABManager::Inst();
    QFile::remove(ab->DataFile());
    ab->Reload();
    ASSERT_FALSE(ab->hitAB(BABTypeVoiceClone));
    ab->startRequest({BABTypeVoiceClone});
    EXPECT_TRUE(kivotest::WaitFor([&] { return ab->hitAB(BABTypeVoiceClone); }, 15000));
    const QJsonObject seen = webapitest::LastRequest("/x/creative-tool/common/abtest");
    EXPECT_EQ(webapitest::Field(seen, "query", "ab_variables"), "1");

    // A failed gray request keeps the flags.
    server.Set("/x/vupre/mvp/pc/deltype/gray", {{"status", 500}});
    called = false;
    flags->requestResult([&](bool ok) {
        called = true;
        answered = ok;
    });
    ASSERT_TRUE(kivotest::WaitFor([&] { return called; }, 15000));
    EXPECT_FALSE(answered);
    EXPECT_FALSE(flags->showHumanPart);
    EXPECT_EQ(CHttpMaterialCenter::GetInstance()->registry->LiveRequestCount(), 0u);

    KvFeatureFlag::SetRequester(nullptr);
    BABManager::SetRequester(nullptr);
    server.Reset();
}

// Answers that are not what they should be: error envelopes, bodies that are
// not JSON, HTTP errors, time-outs, TLS failures and a server that is gone.
// None of them may show an earlier good answer as a success.
#include "KvLocalSettings.h"
#include "MaterialCenter.h"
#include "WebApiTestSupport.h"

#include <gtest/gtest.h>

using webapitest::Call;
using webapitest::Outcome;

namespace {
const QString kCats = "/x/material/kivo/v2/cats";

class WebApiFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = &webapitest::Server();
        server->Reset();
        registry = CHttpMaterialCenter::GetInstance()->registry;
    }
    void TearDown() override
    {
        server->Reset();
        KvLocalSettings network("network");
        network.setValue("web_api_timeout_ms", 30000);
        network.setValue("ca_bundle", server->CaFile());
        network.writeNow();
    }

    std::shared_ptr<CRspKivoV2Cats> cats() { return registry->GetResponse<CRspKivoV2Cats>().lock(); }

    // A good answer first, so that a stale result would show.
    void goodAnswer()
    {
        const Outcome ok = Call<CReqKivoV2Cats>(*registry);
        ASSERT_EQ(ok.code, 0);
        ASSERT_TRUE(cats()->Succeeded());
        ASSERT_EQ(cats()->vecCategories().size(), 2u);
    }

    KvPlatformServer* server = nullptr;
    std::shared_ptr<CHttpDataComponent> registry;
};
}  // namespace

TEST_F(WebApiFailures, AnswersThatArriveButAreNotGoodLeaveNoStaleSuccess)
{
    struct Case {
        const char* name;
        QJsonObject spec;
        double expectedCode;
    };
    const Case cases[] = {
        {"error envelope", {{"body", R"({"code":-101,"message":"no","ttl":1})"}}, -101},
        {"html page", {{"content_type", "text/html"}, {"body", "<html>"}}, -1},
        {"json array", {{"content_type", "application/json"}, {"body", "[]"}}, -1},
        {"json without a numeric code",
         {{"content_type", "application/json"}, {"body", R"({"code":"0","data":{}})"}},
         -1},
        {"json typed garbage", {{"content_type", "application/json"}, {"body", "{\"code\":0,"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->Clear(kCats);
        goodAnswer();
        server->Set(kCats, c.spec);
        const Outcome o = Call<CReqKivoV2Cats>(*registry);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.signalCount, 1);
        EXPECT_EQ(cats()->code, c.expectedCode);
        EXPECT_FALSE(cats()->Succeeded());
        EXPECT_TRUE(cats()->vecCategories().empty());
    }
    EXPECT_EQ(registry->LiveRequestCount(), 0u);
}

TEST_F(WebApiFailures, TransportFailuresSignalTheirNonZeroNumberOnce)
{
    goodAnswer();
    server->Set(kCats, {{"status", 500}, {"body", R"({"code":0,"data":{}})"}});
    Outcome o = Call<CReqKivoV2Cats>(*registry);
    EXPECT_NE(o.code, 0);
    EXPECT_EQ(o.signalCount, 1);
    EXPECT_EQ(cats()->code, o.code);
    EXPECT_FALSE(cats()->Succeeded());

    server->Set(kCats, {{"drop", true}});
    o = Call<CReqKivoV2Cats>(*registry);
    EXPECT_NE(o.code, 0);
    EXPECT_EQ(o.signalCount, 1);
    EXPECT_EQ(registry->LiveRequestCount(), 0u);
}

TEST_F(WebApiFailures, ASlowServerEndsInOneFailureWithinTheTimeout)
{
    KvLocalSettings network("network");
    network.setValue("web_api_timeout_ms", 500);
    network.writeNow();
    server->Set(kCats, {{"delay_ms", 3000}});
    const Outcome o = Call<CReqKivoV2Cats>(*registry);
    EXPECT_NE(o.code, 0);
    EXPECT_EQ(o.signalCount, 1);
    EXPECT_LT(o.elapsedMs, 1500);
    // Nothing more arrives once the server answers late.
    QElapsedTimer wait;
    wait.start();
    kivotest::WaitFor([] { return false; }, 3000);
    EXPECT_EQ(registry->LiveRequestCount(), 0u);
}

TEST_F(WebApiFailures, AServerWhoseCertificateIsNotTrustedIsRefused)
{
    KvLocalSettings network("network");
    network.setValue("ca_bundle", QString());
    network.writeNow();
    const Outcome o = Call<CReqKivoV2Cats>(*registry);
    EXPECT_NE(o.code, 0);
    EXPECT_EQ(o.signalCount, 1);
    EXPECT_TRUE(server->Log(kCats).isEmpty());
}

TEST_F(WebApiFailures, AStoppedServerGivesConnectionRefused)
{
    goodAnswer();
    server->Stop();
    const Outcome o = Call<CReqKivoV2Cats>(*registry);
    EXPECT_EQ(o.code, 1);  // connection refused
    EXPECT_EQ(o.signalCount, 1);
    EXPECT_FALSE(cats()->Succeeded());
    EXPECT_EQ(registry->LiveRequestCount(), 0u);
    ASSERT_TRUE(server->Restart());
    goodAnswer();
}

// What goes over the wire: every registered request type, with its method,
// path, form, common keys and headers, as the loopback server logged it.
#include "BannerCenter.h"
#include "CloudDraftCenter.h"
#include "MaterialCenter.h"
#include "PCSystemInfo.h"
#include "UserProfile.h"
#include "WebApiTestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using webapitest::Call;
using webapitest::Field;
using webapitest::Outcome;

namespace {

const QStringList kCommonKeys = {"mid",        "kuvid",       "kivo_platform", "kivo_build",
                                 "client_app", "app_version", "sdk_version",   "os_version"};
const QStringList kHeaders = {"version", "agent", "agent-name", "device-id", "device-name"};

struct Row {
    const char* name;
    std::function<Outcome()> send;
    const char* method;
    QString path;
    QStringList ownKeys;
};

template <typename Req>
std::function<Outcome()> sender(std::shared_ptr<CHttpDataComponent> registry, std::function<void(Req&)> fill = {})
{
    return [registry, fill] { return Call<Req>(*registry, fill); };
}

}  // namespace

TEST(WebApiWire, EveryRegisteredTypeGoesOutWithItsMethodPathFormAndCommonKeys)
{
    webapitest::Server();
    auto material = CHttpMaterialCenter::GetInstance()->registry;
    auto cloud = CHttpCloudDraftCenter::GetInstance()->registry;
    auto banner = CHttpBannerCenter::GetInstance()->m_pDataComponent;
    ASSERT_EQ(material->RegisteredCount(), 25u);
    ASSERT_EQ(cloud->RegisteredCount(), 3u);
    ASSERT_EQ(banner->RegisteredCount(), 1u);

    const std::vector<Row> rows = {
        {"BgmPlay", sender<CReqBgmPlay>(material), "GET", "/x/material/bgm/play", {"sid"}},
        {"KivoPre",
         sender<CReqKivoPre>(material),
         "GET",
         "/x/material/kivo/v2/pre",
         {"apply_for", "tp", "material_id", "need_category"}},
        {"KivoV2List",
         sender<CReqKivoV2List>(material),
         "GET",
         "/x/material/kivo/v2/list",
         {"apply_for", "cat_id", "tp", "max_rank"}},
        {"RoraZeder",
         sender<CReqKivoRoraZederList>(material),
         "GET",
         "/x/creative-tool/kivo/pc/rorazeder/material/list",
         {"clip_id"}},
        {"BgmCutList", sender<CReqBgmCutList>(material), "GET", "/x/material/bgm/kivo/list", {"ps", "pn", "tid"}},
        {"KivoV2Cats", sender<CReqKivoV2Cats>(material), "GET", "/x/material/kivo/v2/cats", {"apply_for", "tp"}},
        {"KivoViews",
         sender<CReqKivoViews>(material,
                               [](CReqKivoViews& r) {
                                   r.ids = {5, 12, 7};
                               }),
         "GET",
         "/x/material/kivo/views",
         {"ids", "type", "apply_for"}},
        {"BgmView", sender<CReqBgmView>(material), "GET", "/x/material/bgm/view", {"sid"}},
        {"Hotwords", sender<CReqHotwords>(material), "GET", "/x/material/kivo/v2/hotwords", {"type", "mid"}},
        {"CollectionView", sender<CReqCollectionView>(material), "GET", "/x/material/kivo/v2/cats", {"type", "cid"}},
        {"BgmCutPre", sender<CReqBgmCutPre>(material), "GET", "/x/material/bgm/kivo/pre", {"ps", "pn", "tid"}},
        {"VideoSearch", sender<CReqVideoSearch>(material), "GET", "/x/material/kivo/video/search", {"ps", "pn", "kw"}},
        {"BgmSearch", sender<CReqBgmSearch>(material), "GET", "/x/material/bgm/kivo/search", {"ps", "pn", "kw"}},
        {"TagsSearch",
         sender<CReqTagsSearch>(material),
         "GET",
         "/x/material/kivo/tags/search",
         {"ps", "pn", "type", "kw"}},
        {"TimbreCategory", sender<CReqTextToSpeechTimbreCategory>(material), "GET", "/x/mvp/material/list", {"type"}},
        {"TtsCategory", sender<CReqTextToSpeechCategory>(material), "GET", "/x/creative-tool/kivo/pc/tts/list", {}},
        {"FontMaterial", sender<CReqFontMaterial>(material), "GET", "/x/material/kivo/list", {"type"}},
        {"Gray", sender<CReqGray>(material), "GET", "/x/vupre/mvp/pc/deltype/gray", {}},
        {"AB",
         sender<CReqAB>(material, [](CReqAB& r) { r.kuvid = "own-kuvid"; }),
         "GET",
         "/x/creative-tool/common/abtest",
         {"ab_variables", "mid", "ab_extra", "kuvid"}},
        {"TTSCloneList", sender<CReqTTSCloneList>(material), "GET", "/x/creative-tool/kivo/voice/list/v2", {}},
        {"DeleteTTSClone",
         sender<CReqDeleteTTSClone>(material),
         "GET",
         "/x/creative-tool/digital/voice/delete",
         {"id"}},
        {"RenameTTSClone",
         sender<CReqRenameTTSClone>(material),
         "POST",
         "/x/creative-tool/kivo/pc/voice/rename",
         {"id", "voice_name"}},
        {"TTSCloneTask",
         sender<CReqTTSCloneTask>(material),
         "POST",
         "/x/creative-tool/kivo/pc/voice-clone/task",
         {"material_url", "identity_url", "read_text"}},
        {"TTSCloneTaskResult",
         sender<CReqTTSCloneTaskResult>(material),
         "GET",
         "/x/creative-tool/kivo/pc/voice-clone/task/result",
         {"task_id"}},
        {"TTSCloneTaskSave",
         sender<CReqTTSCloneTaskSave>(material),
         "POST",
         "/x/creative-tool/kivo/pc/voice/save",
         {"material_url", "identity_url", "voice", "voice_name"}},
        {"CloudDraftList", sender<CReqCloudDraftList>(cloud), "GET", "/x/creative-tool/draft/list", {"mid", "type"}},
        {"CloudDraftRename",
         sender<CReqCloudDraftRename>(cloud),
         "POST",
         "/x/creative-tool/draft/update",
         {"mid", "id", "draft_name"}},
        {"CloudDraftDel",
         sender<CReqCloudDraftDel>(cloud),
         "POST",
         "/x/creative-tool/draft/batch/delete",
         {"mid", "ids"}},
        {"Banner", sender<CReqBannerPost>(banner), "GET", "/x/kivo/banner", {"position", "type", "ip"}},
    };
    ASSERT_EQ(rows.size(), 29u);

    const QString kuvid = QString::fromStdString(PCSystemInfo().GetKuvid());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = row.send();
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.signalCount, 1);
        const QJsonObject seen = webapitest::LastRequest(row.path);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.value("method").toString(), row.method);
        const bool post = QLatin1String(row.method) == QLatin1String("POST");
        const QJsonObject carried = seen.value(post ? "form" : "query").toObject();
        const QJsonObject other = seen.value(post ? "query" : "form").toObject();
        EXPECT_TRUE(other.isEmpty()) << QJsonDocument(other).toJson().constData();
        QStringList expected = row.ownKeys + kCommonKeys;
        expected.removeDuplicates();
        expected.sort();
        QStringList keys = carried.keys();
        keys.sort();
        EXPECT_EQ(keys, expected);
        if (post) {
            EXPECT_EQ(seen.value("headers").toObject().value("content-type").toString(),
                      "application/x-www-form-urlencoded");
        }
        const QString map = post ? "form" : "query";
        EXPECT_EQ(Field(seen, map.toLatin1(), "client_app"), "pc_kivo");
        EXPECT_EQ(Field(seen, map.toLatin1(), "app_version"), "3.4.9");
        EXPECT_EQ(Field(seen, map.toLatin1(), "kivo_build"), "18221676");
        EXPECT_EQ(Field(seen, map.toLatin1(), "kuvid"),
                  QLatin1String(row.name) == QLatin1String("AB") ? QString("own-kuvid") : kuvid);
        const QJsonObject headers = seen.value("headers").toObject();
        for (const QString& h : kHeaders) {
            EXPECT_TRUE(headers.contains(h)) << h.toStdString();
            EXPECT_EQ(headers.value(h).toString(), "") << h.toStdString();
        }
    }
    EXPECT_EQ(material->LiveRequestCount(), 0u);
    EXPECT_EQ(cloud->LiveRequestCount(), 0u);
    EXPECT_EQ(banner->LiveRequestCount(), 0u);
}

TEST(WebApiWire, TextAndLargeIdsArriveExactlyInQueriesAndBodies)
{
    webapitest::Server();
    auto material = CHttpMaterialCenter::GetInstance()->registry;
    const std::string text = "C++ 音乐 a&b=c";

    Call<CReqBgmSearch>(*material, [&](CReqBgmSearch& r) { r.kw = text; });
    EXPECT_EQ(Field(webapitest::LastRequest("/x/material/bgm/kivo/search"), "query", "kw"),
              QString::fromStdString(text));

    Call<CReqRenameTTSClone>(*material, [&](CReqRenameTTSClone& r) { r.voice_name = QString::fromStdString(text); });
    EXPECT_EQ(Field(webapitest::LastRequest("/x/creative-tool/kivo/pc/voice/rename"), "form", "voice_name"),
              QString::fromStdString(text));

    Call<CReqKivoRoraZederList>(*material, [](CReqKivoRoraZederList& r) { r.clip_id = 4294967297ull; });
    EXPECT_EQ(Field(webapitest::LastRequest("/x/creative-tool/kivo/pc/rorazeder/material/list"), "query", "clip_id"),
              "4294967297");

    Call<CReqKivoViews>(*material, [](CReqKivoViews& r) { r.ids = {5, 12, 9007199254740993ull}; });
    EXPECT_EQ(Field(webapitest::LastRequest("/x/material/kivo/views"), "query", "ids"), "5,12,9007199254740993");

    Call<CReqKivoV2List>(*material, [](CReqKivoV2List& r) { r.cat_id = 9223372036854775808ull; });
    EXPECT_EQ(Field(webapitest::LastRequest("/x/material/kivo/v2/list"), "query", "cat_id"), "9223372036854775808");
}

TEST(WebApiWire, AFormsOwnMidWinsOverTheProfilesEvenWhenEmpty)
{
    webapitest::Server();
    auto cloud = CHttpCloudDraftCenter::GetInstance()->registry;
    UserProfile::GetProfile()->SetLogin(777, QString());
    Call<CReqCloudDraftList>(*cloud);
    EXPECT_EQ(Field(webapitest::LastRequest("/x/creative-tool/draft/list"), "query", "mid"), "");
    Call<CReqCloudDraftDel>(*cloud, [](CReqCloudDraftDel& r) { r.ids = QStringList{"", "1", "2", "3"}; });
    const QJsonObject del = webapitest::LastRequest("/x/creative-tool/draft/batch/delete");
    EXPECT_EQ(Field(del, "form", "ids"), "1,2,3");
    EXPECT_EQ(Field(del, "form", "mid"), "");
    Call<CReqBgmPlay>(*CHttpMaterialCenter::GetInstance()->registry);
    EXPECT_EQ(Field(webapitest::LastRequest("/x/material/bgm/play"), "query", "mid"), "777");
    UserProfile::GetProfile()->Logout();
}

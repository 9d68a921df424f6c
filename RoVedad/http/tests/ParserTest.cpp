// Parsing: the envelope and the typed readers, and the concrete answers as
// the platform sends them (fixtures of the loopback server).
#include "BannerCenter.h"
#include "CloudDraftCenter.h"
#include "MaterialCenter.h"
#include "WebApiTestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using webapitest::Call;

namespace {
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(json).object(); }

// A response that records what the base hands it.
class ProbeResponse : public CHttpResponse {
public:
    void beforeParse() override { ++resets; }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest*) override { objects.append(*data); }
    void ParseDatainJsonArray(const QJsonArray* data, const CHttpRequest*) override { arrays.append(*data); }
    int resets = 0;
    QJsonArray objects;
    QJsonArray arrays;
};
}  // namespace

TEST(WebApiParse, TheEnvelopeHandsDataToTheHandlerOfItsShape)
{
    ProbeResponse r;
    r.Parse(R"({"code":0,"message":"x","ttl":1,"data":{}})", nullptr);
    EXPECT_EQ(r.code, 0.0);
    EXPECT_EQ(r.ttl, 1);
    EXPECT_EQ(r.message, "");  // no read-message flag
    EXPECT_EQ(r.objects.size(), 1);
    EXPECT_EQ(r.arrays.size(), 0);

    r.readMessage = true;
    r.Parse(R"({"code":3,"message":"x","data":[1]})", nullptr);
    EXPECT_EQ(r.code, 3.0);
    EXPECT_EQ(r.message, "x");
    EXPECT_EQ(r.ttl, 1);  // a missing key keeps the earlier value
    EXPECT_EQ(r.arrays.size(), 1);

    r.Parse(R"({"code":0,"data":null})", nullptr);
    EXPECT_EQ(r.objects.size(), 1);
    EXPECT_EQ(r.arrays.size(), 1);
    EXPECT_EQ(r.resets, 3);
    EXPECT_TRUE(r.Succeeded());

    // Not JSON, not an object, no numeric code: a failure, and the lists are reset.
    for (const char* body : {"<html>", "[]", R"({"code":"0","data":{}})", ""}) {
        SCOPED_TRACE(body);
        r.message = "old";
        r.Parse(body, nullptr);
        EXPECT_EQ(r.code, -1.0);
        EXPECT_EQ(r.message, "");
        EXPECT_FALSE(r.Succeeded());
    }
}

TEST(WebApiParse, TypedReadersFollowTheirRules)
{
    const QJsonObject o = obj(R"({"frac":2.5,"text":"7","yes":true,"no":false,"null":null,"big":9007199254740993,
        "neg":-5,"huge":1e30,"whole":3000000000,"int":42,"float":1.5,"obj":{}})");
    struct IntCase {
        const char* key;
        bool found;
        int value;
    };
    for (const IntCase& c : {IntCase{"frac", true, 0}, IntCase{"text", true, 0}, IntCase{"yes", true, 0},
                             IntCase{"int", true, 42}, IntCase{"whole", true, 0}, IntCase{"missing", false, -9}}) {
        int v = -9;
        EXPECT_EQ(CHttpResponse::GetInt(&o, c.key, v), c.found) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
    struct LongCase {
        const char* key;
        uint64_t value;
    };
    for (const LongCase& c :
         {LongCase{"big", 9007199254740993ull}, LongCase{"neg", static_cast<uint64_t>(-5)}, LongCase{"huge", 0},
          LongCase{"text", 0}, LongCase{"float", 2}, LongCase{"whole", 3000000000ull}}) {
        uint64_t v = 99;
        EXPECT_TRUE(CHttpResponse::GetLongLong(&o, c.key, v)) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
    uint64_t untouched = 99;
    EXPECT_FALSE(CHttpResponse::GetLongLong(&o, "missing", untouched));
    EXPECT_EQ(untouched, 99u);
    bool b = true;
    EXPECT_TRUE(CHttpResponse::GetBool(&o, "int", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(CHttpResponse::GetBool(&o, "yes", b));
    EXPECT_TRUE(b);
    std::string s = "keep";
    EXPECT_FALSE(CHttpResponse::GetStr(&o, "int", s));
    EXPECT_EQ(s, "keep");
    double d = 0;
    EXPECT_FALSE(CHttpResponse::GetDouble(&o, "text", d));
    EXPECT_EQ(CHttpResponse::CompactJson(obj(R"({ "b" : [1, 2.5, "x"], "a" : 9007199254740993 })")),
              R"({"a":9007199254740993,"b":[1,2.5,"x"]})");
}

TEST(WebApiParse, MaterialRulesForTypesDurationsAndAddresses)
{
    using kivo::webapi::MaterialSource;
    using kivo::webapi::ParseMaterial;
    struct Case {
        const char* name;
        const char* json;
        MaterialSource source;
        int type;
        uint64_t duration;
        const char* url;
        const char* cover;
    };
    const Case cases[] = {
        {"bound type in a list", R"({"type":40,"bind_material_type":3})", MaterialSource::V2List, 3, 0, "", ""},
        {"bound type kept in views", R"({"type":40,"bind_material_type":3})", MaterialSource::Views, 40, 0, "", ""},
        {"unbound 40 stays", R"({"type":40})", MaterialSource::V2List, 40, 0, "", ""},
        {"19 with tp 1", R"({"type":19,"extra_":{"tp":1}})", MaterialSource::V2List, 102, 0, "", ""},
        {"19 with tp 2", R"({"type":19,"extra_":{"tp":2}})", MaterialSource::V2List, 19, 0, "", ""},
        {"self address first", R"({"type":2,"extra_":{"download_url_self":"A"},"download_url":"B"})",
         MaterialSource::V2List, 2, 0, "A", ""},
        {"self type without extra", R"({"type":2,"download_url":"B"})", MaterialSource::V2List, 2, 0, "", ""},
        {"other type", R"({"type":5,"download_url":"B"})", MaterialSource::V2List, 5, 0, "B", ""},
        {"extra duration 0, ms", R"({"type":5,"extra_":{"duration":0},"duration_ms":1500})", MaterialSource::V2List, 5,
         1500, "", ""},
        {"own duration first", R"({"type":5,"duration":3000,"duration_ms":1500})", MaterialSource::V2List, 5, 3000, "",
         ""},
        {"category cover", R"({"cover":"","cat_infos":[{"cat_cover":"C"},{"cat_cover":"D"}]})", MaterialSource::V2List,
         0, 0, "", "C"},
        {"own cover", R"({"cover":"E","cat_infos":[{"cat_cover":"C"}]})", MaterialSource::V2List, 0, 0, "", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const STMaterials m = ParseMaterial(obj(c.json), c.source);
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(m.duration, c.duration);
        EXPECT_EQ(m.download_url, c.url);
        EXPECT_EQ(m.cover, c.cover);
    }
    EXPECT_EQ(ParseMaterial(obj(R"({"type":7})"), MaterialSource::Views).bind_material_type, 7u);
}

class WebApiAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = &webapitest::Server();
        server->Reset();
        material = CHttpMaterialCenter::GetInstance()->registry;
    }
    void TearDown() override { server->Reset(); }
    KvPlatformServer* server = nullptr;
    std::shared_ptr<CHttpDataComponent> material;
};

TEST_F(WebApiAnswers, LargeIdsTypesAndCursorsOfTheMaterialList)
{
    ASSERT_EQ(Call<CReqKivoV2List>(*material).code, 0);
    const auto list = material->GetResponse<CRspKivoV2List>().lock()->stKivoV2List();
    ASSERT_EQ(list.materials.size(), 2u);
    EXPECT_EQ(list.materials[0].id, 9007199254740993ull);
    EXPECT_EQ(list.materials[0].type, 3);
    EXPECT_EQ(list.materials[0].apply_for, 2);
    EXPECT_EQ(list.materials[1].download_url, "https://pkg.example/self.zip");
    EXPECT_EQ(list.materials[1].duration, 1500u);
    EXPECT_EQ(list.materials[1].cover, "https://img.example/cat.png");
    EXPECT_EQ(list.materials[1].author.mid, 42);
    EXPECT_EQ(list.cursor.max_rank, 20);

    ASSERT_EQ(Call<CReqKivoViews>(*material).code, 0);
    const auto& views = material->GetResponse<CRspKivoViews>().lock()->stKivoViews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].type, 40);
    EXPECT_EQ(views[1].download_url, "https://pkg.example/e.zip");

    ASSERT_EQ(Call<CReqKivoV2Cats>(*material).code, 0);
    const auto cats = material->GetResponse<CRspKivoV2Cats>().lock()->vecCategories();
    ASSERT_EQ(cats.size(), 2u);
    ASSERT_EQ(cats[0].children.size(), 1u);
    EXPECT_EQ(cats[0].children[0].id, 4294967297ull);
    EXPECT_TRUE(cats[1].children.empty());
}

TEST_F(WebApiAnswers, CloudDraftsKeepExactIdsAndOneRecordPerId)
{
    auto cloud = CHttpCloudDraftCenter::GetInstance()->registry;
    ASSERT_EQ(Call<CReqCloudDraftList>(*cloud).code, 0);
    auto rsp = cloud->GetResponse<CRspCloudDraftList>().lock();
    EXPECT_TRUE(rsp->have_draft);
    EXPECT_EQ(rsp->getCloudDraftArray().size(), 2);
    ASSERT_EQ(rsp->drafts.size(), 1);
    EXPECT_EQ(rsp->drafts.firstKey(), 9007199254740993ll);
    EXPECT_EQ(rsp->drafts.first().id, "9007199254740993");
    EXPECT_EQ(rsp->drafts.first().draft_name, "first again");
    EXPECT_EQ(rsp->drafts.first().file_size, 654321);

    ASSERT_EQ(Call<CReqCloudDraftRename>(*cloud).code, 0);
    EXPECT_TRUE(cloud->GetResponse<CRspCloudDrafRename>().lock()->getRenameResult());
    server->Set("/x/creative-tool/draft/update", {{"content_type", "text/plain"}, {"body", "busy"}});
    ASSERT_EQ(Call<CReqCloudDraftRename>(*cloud).code, 0);
    EXPECT_FALSE(cloud->GetResponse<CRspCloudDrafRename>().lock()->getRenameResult());
}

TEST_F(WebApiAnswers, FontStorageAddressesBecomeHttpsUnderTheStaticRoot)
{
    ASSERT_EQ(Call<CReqFontMaterial>(*material).code, 0);
    const auto& fonts = material->GetResponse<CRspFontMaterial>().lock()->materials;
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].cover, (server->Root() + "/a/b").toStdString());
    EXPECT_EQ(fonts[0].download_url, (server->Root() + "/fonts/serif.zip").toStdString());
    EXPECT_EQ(fonts[0].font_id, 4294967297ull);
    EXPECT_EQ(fonts[0].extra, R"({"family":"Serif","font_id":4294967297})");
    EXPECT_EQ(fonts[1].id, 0u);
    EXPECT_EQ(fonts[1].str_id, "f-32");
    EXPECT_EQ(fonts[1].cover, "FRIX://a/b");
}

TEST_F(WebApiAnswers, BannersInBothShapes)
{
    auto banner = CHttpBannerCenter::GetInstance()->m_pDataComponent;
    auto rsp = banner->GetResponse<CRspBannerGet>().lock();
    ASSERT_EQ(Call<CReqBannerPost>(*banner).code, 0);
    auto list = rsp->GetListInSearch();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].title, "Red");
    EXPECT_EQ(list[0].id, 11);
    EXPECT_EQ(list[2].uri, "kivo://x");

    server->Set("/x/kivo/banner",
                {{"body", R"({"code":0,"data":{"in_search":[{"image":"i","uri":"u","title":"t"},5,{"title":"x"}]}})"}});
    ASSERT_EQ(Call<CReqBannerPost>(*banner).code, 0);
    list = rsp->GetListInSearch();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].image, "i");
    EXPECT_EQ(list[0].uri, "u");
    EXPECT_EQ(list[0].title, "");
    EXPECT_EQ(list[1].image, "");
    EXPECT_EQ(list[1].id, 0);

    // A transport failure keeps the banners of the earlier answer.
    server->Set("/x/kivo/banner", {{"status", 503}});
    EXPECT_NE(Call<CReqBannerPost>(*banner).code, 0);
    EXPECT_EQ(rsp->GetListInSearch().size(), 2);
}

TEST_F(WebApiAnswers, AVoiceCloneRunsFromTaskThroughPollingToSave)
{
    ASSERT_EQ(Call<CReqTTSCloneTask>(*material, [](CReqTTSCloneTask& r) { r.read_text = "hello"; }).code, 0);
    const std::string task = material->GetResponse<CRspTTSCloneTask>().lock()->task_id;
    EXPECT_EQ(task, "task-7");

    auto result = material->GetResponse<CRspTTSCloneTaskResult>().lock();
    int polls = 0;
    do {
        ASSERT_EQ(Call<CReqTTSCloneTaskResult>(
                      *material, [&](CReqTTSCloneTaskResult& r) { r.task_id = QString::fromStdString(task); })
                      .code,
                  0);
        ++polls;
    } while (result->state == 1 && polls < 5);
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(result->state, 0);
    EXPECT_EQ(result->voice_id, "voice-99");
    EXPECT_EQ(result->voice_engine, "clone-engine");
    EXPECT_EQ(webapitest::Field(webapitest::LastRequest("/x/creative-tool/kivo/pc/voice-clone/task/result"), "query",
                                "task_id"),
              "task-7");

    auto save = material->GetResponse<CRspTTSCloneTaskSave>().lock();
    ASSERT_EQ(Call<CReqTTSCloneTaskSave>(*material,
                                         [&](CReqTTSCloneTaskSave& r) {
                                             r.voice = QString::fromStdString(result->voice_id);
                                             r.voice_name = "Mine";
                                         })
                  .code,
              0);
    EXPECT_TRUE(save->Succeeded());
    EXPECT_TRUE(save->success);
    const QJsonObject saved = webapitest::LastRequest("/x/creative-tool/kivo/pc/voice/save");
    EXPECT_EQ(webapitest::Field(saved, "form", "voice"), "voice-99");
    EXPECT_EQ(webapitest::Field(saved, "form", "voice_name"), "Mine");
}

TEST_F(WebApiAnswers, VoiceCloneAnswersThatAreNotClearlyGoodFail)
{
    auto save = material->GetResponse<CRspTTSCloneTaskSave>().lock();
    const char* saveBodies[] = {R"({"code":0,"data":{}})", R"({"code":0,"data":{"code":-101}})",
                                R"({"code":0,"data":{"code":"0"}})", R"({"code":0,"data":{"code":0.5}})"};
    for (const char* body : saveBodies) {
        SCOPED_TRACE(body);
        server->Set("/x/creative-tool/kivo/pc/voice/save", {{"body", body}});
        ASSERT_EQ(Call<CReqTTSCloneTaskSave>(*material).code, 0);
        EXPECT_FALSE(save->success);
    }

    auto result = material->GetResponse<CRspTTSCloneTaskResult>().lock();
    server->Set("/x/creative-tool/kivo/pc/voice-clone/task/result",
                {{"body", R"({"code":0,"data":{"state":"x","voice_result":{"voice_id":"v"}}})"}});
    ASSERT_EQ(Call<CReqTTSCloneTaskResult>(*material).code, 0);
    EXPECT_NE(result->state, 0);
    EXPECT_NE(result->state, 1);
    EXPECT_NE(result->state, 2);
    EXPECT_EQ(result->voice_id, "");

    // A list answer without data leaves no voices of an earlier answer.
    auto voices = material->GetResponse<CRspTTSCloneList>().lock();
    ASSERT_EQ(Call<CReqTTSCloneList>(*material).code, 0);
    ASSERT_EQ(voices->list.size(), 1u);
    EXPECT_TRUE(voices->list[0].is_clone_voice);
    EXPECT_EQ(voices->list[0].gen_volume, 1.0);
    EXPECT_EQ(voices->list[0].id, 4294967297ull);
    server->Set("/x/creative-tool/kivo/voice/list/v2", {{"body", R"({"code":-500})"}});
    ASSERT_EQ(Call<CReqTTSCloneList>(*material).code, 0);
    EXPECT_TRUE(voices->list.empty());
    EXPECT_FALSE(voices->Succeeded());

    // Deleting and renaming pass only on a good envelope.
    auto del = material->GetResponse<CRspDeleteTTSClone>().lock();
    auto rename = material->GetResponse<CRspRenameTTSClone>().lock();
    struct Answer {
        const char* body;
        const char* type;
        bool good;
    };
    for (const Answer& a :
         {Answer{R"({"code":0})", "application/json", true},
          Answer{R"({"code":-400,"message":"no"})", "application/json", false}, Answer{"<html>", "text/html", false},
          Answer{R"({"message":"?"})", "application/json", false}}) {
        SCOPED_TRACE(a.body);
        server->Set("/x/creative-tool/digital/voice/delete", {{"body", a.body}, {"content_type", a.type}});
        server->Set("/x/creative-tool/kivo/pc/voice/rename", {{"body", a.body}, {"content_type", a.type}});
        ASSERT_EQ(Call<CReqDeleteTTSClone>(*material).code, 0);
        EXPECT_EQ(del->Succeeded(), a.good);
        ASSERT_EQ(Call<CReqRenameTTSClone>(*material).code, 0);
        EXPECT_EQ(rename->Succeeded(), a.good);
    }
}

TEST(WebApiRegistry, FirstRegistrationWinsAndEachResolveIsANewRequest)
{
    webapitest::Server();
    auto registry = std::make_shared<CHttpDataComponent>();
    registry->RegisterRequest<CReqGray, CRspGray>("https://a.example/one", false);
    auto first = registry->GetResponse<CRspGray>().lock();
    registry->RegisterRequest<CReqGray, CRspGray>("https://a.example/two", true);
    EXPECT_EQ(registry->GetResponse<CRspGray>().lock(), first);
    EXPECT_EQ(first->code, -1.0);
    CReqGray& a = registry->RequestResolver<CReqGray>();
    CReqGray& b = registry->RequestResolver<CReqGray>();
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.Url(), "https://a.example/one");
    EXPECT_FALSE(b.IsPost());
    EXPECT_EQ(registry->LiveRequestCount(), 2u);
    EXPECT_THROW(registry->RequestResolver<CReqAB>(), std::logic_error);
    EXPECT_TRUE(registry->GetResponse<CRspAB>().expired());
    CHttpDataComponent unowned;
    EXPECT_THROW((unowned.RegisterRequest<CReqGray, CRspGray>("x", false)), std::bad_weak_ptr);
}

// Registering effects through the table: ids, refused templates and the
// package path inserted into a template.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "TestSupport.h"

using namespace pellux;
using pellux_test::TempDir;
using pellux_test::writeFile;

namespace {

// A root with one child whose identifier name is `childName`.
std::string twoEntities(const std::string& rootName, const std::string& childName)
{
    return R"({"root":{"id":1,"components":[{"type":"EntityIdentifier","id":1,"name":")" + rootName +
           R"("},{"type":"ScreenTransform"}],"children":[{"id":2,"components":[{"type":"EntityIdentifier","id":2,"name":")" +
           childName + R"("},{"type":"ScreenTransform"}]}]}})";
}

class SdkRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& lib = pellux_test::SdkLibrary::get();
        ASSERT_NE(lib.handle, nullptr);
        table = lib.create();
        resources = dir.path.string() + "/";
        ASSERT_TRUE(table->Initialise(table->engine, resources.c_str()));
    }
    void TearDown() override
    {
        if (table)
            EXPECT_EQ(0, pellux_test::SdkLibrary::get().destroy(&table));
    }
    std::string nameOf(const PelluxEffectInfo& info, int32_t entity)
    {
        const std::string request = R"({"componentType":"EntityIdentifier","component":null})";
        PelluxComponentManipulateCmd cmd{info.id, entity, request.c_str()};
        if (!table->GetParams(table->engine, &cmd))
            return "<none>";
        const auto answer = nlohmann::json::parse(cmd.json);
        return answer["component"]["name"].get<std::string>();
    }

    TempDir dir;
    std::string resources;
    PelluxEngineInterface* table = nullptr;
};

TEST_F(SdkRegistration, IdsCountUpAndAreNeverReusedWhileRefusedTemplatesUseNone)
{
    const std::string good = (dir.path / "good/template.json").string();
    writeFile(good, twoEntities("a", "b"));
    struct Case {
        const char* what;
        std::string text;
    } refused[] = {
        {"not JSON", "{"}, {"empty object", "{}"}, {"empty array", "[]"}, {"no root", R"({"version":"1"})"},
        {"null", "null"},
    };

    const PelluxEffectInfo first = table->RegisterEffect(table->engine, good.c_str(), PELLUX_EFFECT_INPUT);
    EXPECT_EQ(1, first.id);
    EXPECT_EQ(PELLUX_DURATION_UNBOUNDED, first.duration) << "nothing in the tree has a length";
    EXPECT_EQ(2, table->RegisterEffect(table->engine, good.c_str(), 7).id) << "types outside 1..6 load the path";
    EXPECT_TRUE(table->UnRegisterInput(table->engine, 1));
    EXPECT_FALSE(table->UnRegisterEffect(table->engine, 1));
    for (const Case& c : refused) {
        const std::string file = (dir.path / c.what / "template.json").string();
        writeFile(file, c.text);
        const PelluxEffectInfo info = table->RegisterEffect(table->engine, file.c_str(), PELLUX_EFFECT_INPUT);
        EXPECT_EQ(PELLUX_EFFECT_ID_FAILED, info.id) << c.what;
        EXPECT_EQ(0u, info.entityCount) << c.what;
        // The same refusal through a type's template folder.
        writeFile(dir.path / "templates/qmaEffectTemplate/template.json", c.text);
        EXPECT_EQ(PELLUX_EFFECT_ID_FAILED, table->RegisterEffect(table->engine, "/pkg", PELLUX_EFFECT_EFFECT).id)
            << c.what;
    }
    EXPECT_EQ(PELLUX_EFFECT_ID_FAILED, table->RegisterEffect(table->engine, "/missing", PELLUX_EFFECT_COLOR).id);
    EXPECT_EQ(3, table->RegisterEffect(table->engine, good.c_str(), PELLUX_EFFECT_INPUT).id);
}

TEST_F(SdkRegistration, EntitiesAreReportedInTreeOrderWithTheirComponentTypes)
{
    const std::string file = (dir.path / "tree/template.json").string();
    writeFile(file, R"({"root":{"id":10,"components":[{"type":"EntityIdentifier","id":10},{"type":"ScreenTransform"}],
      "children":[{"id":11,"components":[{"type":"ScreenTransform"},{"type":"Camera"}],
        "children":[{"id":12,"components":[{"type":"TimeControl"}],"children":[]}]},
        {"id":13,"components":[]}]}})");
    const PelluxEffectInfo info = table->RegisterEffect(table->engine, file.c_str(), PELLUX_EFFECT_INPUT);
    ASSERT_EQ(4u, info.entityCount);
    const int32_t ids[] = {10, 11, 12, 13};
    const uint32_t counts[] = {2, 2, 1, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ids[i], info.entities[i].effectEntityId);
        EXPECT_EQ(counts[i], info.entities[i].componentTypeCount);
    }
    EXPECT_STREQ("Camera", info.entities[1].componentTypes[1]);
    EXPECT_EQ(0, info.duration) << "entities without a screen transform last 0";
}

TEST_F(SdkRegistration, PackagePathIsInsertedAsJsonTextAtEveryPlaceholder)
{
    writeFile(dir.path / "templates/qmaEffectTemplate/template.json",
              twoEntities("%%QMAAssetPath%%", "%%QMAAssetPath%%"));
    for (const std::string path :
         {std::string("/pkg/plain"), std::string(R"(/pkg/a"b\c)"), std::string(R"(/pkg/x","name":"injected)")}) {
        const PelluxEffectInfo info = table->RegisterEffect(table->engine, path.c_str(), PELLUX_EFFECT_EFFECT);
        ASSERT_GE(info.id, 1) << path;
        EXPECT_EQ(path, nameOf(info, 1)) << "first placeholder";
        EXPECT_EQ(path, nameOf(info, 2)) << "second placeholder";
    }
}

TEST_F(SdkRegistration, CommandsAddressComponentsByEntity)
{
    const std::string file = (dir.path / "cmd/template.json").string();
    writeFile(file, twoEntities("a", "b"));
    const PelluxEffectInfo info = table->RegisterEffect(table->engine, file.c_str(), PELLUX_EFFECT_INPUT);
    ASSERT_EQ(1, info.id);

    PelluxComponentManipulateCmd update{1, 2, R"({"componentType":"EntityIdentifier","component":{"name":"renamed"}})"};
    EXPECT_TRUE(table->UpdateParams(table->engine, &update));
    EXPECT_EQ("renamed", nameOf(info, 2));
    EXPECT_EQ("a", nameOf(info, 1));
    // A "component" naming another type changes nothing; the answer is still true.
    PelluxComponentManipulateCmd other{
        1, 2, R"({"componentType":"EntityIdentifier","component":{"type":"Camera","name":"x"}})"};
    EXPECT_TRUE(table->UpdateParams(table->engine, &other));
    EXPECT_EQ("renamed", nameOf(info, 2));

    struct Case {
        const char* what;
        const char* json;
    } refused[] = {
        {"empty object", "{}"},
        {"not JSON", "{"},
        {"array", "[1]"},
        {"unknown type", R"({"componentType":"Unknown","component":null})"},
        {"type the entity lacks", R"({"componentType":"Camera","component":null})"},
        {"no component key", R"({"componentType":"EntityIdentifier"})"},
    };
    for (const Case& c : refused) {
        PelluxComponentManipulateCmd get{1, 2, c.json};
        EXPECT_FALSE(table->GetParams(table->engine, &get)) << c.what;
        EXPECT_EQ(get.json, c.json) << c.what;
    }
    // An explicit effectEntityId wins over the command's entity.
    PelluxComponentManipulateCmd explicitId{
        1, 2, R"({"componentType":"EntityIdentifier","component":{"name":"?"},"effectEntityId":1})"};
    ASSERT_TRUE(table->GetParams(table->engine, &explicitId));
    EXPECT_NE(std::string(explicitId.json).find(R"("name":"a")"), std::string::npos) << explicitId.json;
}

}  // namespace

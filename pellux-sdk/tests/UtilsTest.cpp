// Text, digest, colour and path utilities of the SDK.
#include <gtest/gtest.h>

#include "PelluxEngine.h"
#include "RenderEngine.h"
#include "TestSupport.h"
#include "components/Transforms.h"
#include "utils/EntityUtils.h"
#include "utils/InputDataUtils.h"
#include "utils/StringUtils.h"
#include "utils/TimeUtils.h"

using namespace pellux;
using entityx::Entity;

namespace {

TEST(FormattedText, FillsPlaceholdersAndCollapsesDoubledBraces)
{
    const std::unordered_map<std::string, std::string> values{{"name", "Kivo"}, {"a.b", "dots"}};
    struct Case {
        const char* text;
        int max;
        const char* expected;
    } cases[] = {
        {"hello {name}!", 0, "hello Kivo!"},
        {"{missing} {name}", 0, "{missing} Kivo"},
        {"{{name}}", 0, "{name}"},
        {"{a.b}", 0, "dots"},
        {"{a b}", 0, "{a b}"},
        {"{{{{", 0, "{{"},
        {"{{{", 0, "{{"},
        {"\xe4\xbd\xa0\xe5\xa5\xbd\xe5\x90\x97x", 3, "\xe4\xbd\xa0\xe5\xa5\xbd\xe5\x90\x97"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FormattedText(c.text, values, c.max)) << c.text;
    EXPECT_EQ("", Utf8SubStr("abc", 0));
    std::string text = "aaa";
    FindAndReplaceAll(text, "a", "aa");
    EXPECT_EQ("aaaaaa", text);
}

TEST(Md5, DigestsAndRepeatsTheSameText)
{
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", MD5("").toStr());
    MD5 abc("abc");
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", abc.toStr());
    EXPECT_EQ(abc.toStr(), abc.toStr());
    const std::string longText(1000, 'k');
    MD5 split(longText.substr(0, 300));
    split.init(reinterpret_cast<const uint8_t*>(longText.data()) + 300, 700);
    EXPECT_EQ(MD5(longText).toStr(), split.toStr());
}

TEST(FrameTime, RoundsToFrameStarts)
{
    EXPECT_EQ(0, NearestTimeOverInput(0, 25));
    EXPECT_EQ(40000, NearestTimeOverInput(1, 25));
    EXPECT_EQ(40000, NearestTimeOverInput(40000, 25));
    EXPECT_EQ(80000, NearestTimeOverInput(40001, 25));
    EXPECT_EQ(40000, NearestTimeBelowInput(79999, 25));
}

TEST(RenderEngineColor, ReadsComponentsLikeAtoi)
{
    struct Case {
        const char* text;
        char delimiter;
        float r, g, b, a;
    } cases[] = {
        {"255,128,0", ',', 1, 128 / 255.0f, 0, 0},
        {"10;20;30;40;50", ';', 10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f},
        {"", ',', 0, 0, 0, 0},
        {"x,255", ',', 0, 1, 0, 0},
        {"0,0,255,255", ',', 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const std::vector<float> v = RenderEngine::getColor(c.text, c.delimiter);
        EXPECT_FLOAT_EQ(c.r, v[0]) << c.text;
        EXPECT_FLOAT_EQ(c.g, v[1]) << c.text;
        EXPECT_FLOAT_EQ(c.b, v[2]) << c.text;
        EXPECT_FLOAT_EQ(c.a, v[3]) << c.text;
    }
}

TEST(TemplatePaths, FilesResolveOnlyInsideTheFoldersATemplateMayRead)
{
    pellux_test::TempDir dir;
    const std::string root = dir.path.string() + "/fx/", package = dir.path.string() + "/pkg";
    pellux_test::writeFile(root + "img/a.png", "png");
    pellux_test::writeFile(root + "clip.pag", "pag");
    pellux_test::writeFile(package + "/p.png", "png");
    pellux_test::writeFile(dir.path.string() + "/secret.png", "png");

    entityx::World world;
    Entity asset = world.entities.create();
    asset.assign<InputSource>();
    auto info = asset.assign<AssetInfo>();
    info->rootPath = root;
    info->resourceFolders = {package};

    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"img/a.png", root + "img/a.png"},
        {"./img/a.png", root + "img/a.png"},
        {package + "/p.png", package + "/p.png"},
        {"../secret.png", ""},
        {"img/../../secret.png", ""},
        {dir.path.string() + "/secret.png", ""},
        {package + "other/p.png", ""},
        {"/etc/passwd", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GetResourcePath(world.entities, c.name)) << c.name;

    EXPECT_EQ(kImageData, LoadResourceFromKey(world.entities, "img/a.png")->type());
    EXPECT_EQ(kPAGFileData, LoadResourceFromKey(world.entities, "clip.pag")->type());
    EXPECT_EQ(nullptr, LoadResourceFromKey(world.entities, "../secret.png"));
    EXPECT_EQ(nullptr, LoadResourceFromKey(world.entities, dir.path.string() + "/secret.png"));
    auto bg = std::make_shared<ImageData>();
    asset.component<InputSource>()->resources["bg"] = bg;
    EXPECT_EQ(bg, LoadResourceFromKey(world.entities, "42_bg"));
}

TEST(TemplatePaths, PlaceholderTakesThePathAsJsonText)
{
    EXPECT_EQ(R"({"p":"a\"b\\c","q":"a\"b\\c"})",
              PelluxEngine::substitutePlaceholder(R"({"p":"%%QMAAssetPath%%","q":"%%QMAAssetPath%%"})", R"(a"b\c)"));
    EXPECT_EQ("no placeholder", PelluxEngine::substitutePlaceholder("no placeholder", "x"));
}

}  // namespace

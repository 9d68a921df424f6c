// Checked member reads of the per-clip draft reader: wrong types and values
// out of range answer Bad instead of throwing.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "BDraftJson.h"
#include "ModelEngineFixture.h"

namespace {

using BDraftJson::Read;

using model_test::ParseJson;

TEST(DraftClipJsonRead, NumbersAreTypeAndRangeChecked)
{
    const Json::Value o = ParseJson(R"({"i": 7, "r": -2.9, "big": 3000000000, "huge": 1e300, "s": "5",
        "a": [1], "o": {}, "n": null, "b": true})");
    struct Case {
        const char* key;
        Read i32;
        Read i64;
        Read f;
    };
    const Case cases[] = {
        {"i", Read::Ok, Read::Ok, Read::Ok},    {"r", Read::Ok, Read::Ok, Read::Ok},
        {"big", Read::Bad, Read::Ok, Read::Ok}, {"huge", Read::Bad, Read::Bad, Read::Bad},
        {"s", Read::Bad, Read::Bad, Read::Bad}, {"a", Read::Bad, Read::Bad, Read::Bad},
        {"o", Read::Bad, Read::Bad, Read::Bad}, {"n", Read::Bad, Read::Bad, Read::Bad},
        {"b", Read::Bad, Read::Bad, Read::Bad}, {"missing", Read::Absent, Read::Absent, Read::Absent},
    };
    for (const Case& c : cases) {
        int32_t i32 = 0;
        int64_t i64 = 0;
        float f = 0;
        EXPECT_EQ(c.i32, BDraftJson::Int32(o, c.key, i32)) << c.key;
        EXPECT_EQ(c.i64, BDraftJson::Int64(o, c.key, i64)) << c.key;
        EXPECT_EQ(c.f, BDraftJson::Float(o, c.key, f)) << c.key;
    }
    int32_t i32 = 0;
    BDraftJson::Int32(o, "r", i32);
    EXPECT_EQ(-2, i32);  // truncated towards zero
    int64_t i64 = 0;
    BDraftJson::Int64(o, "big", i64);
    EXPECT_EQ(3000000000LL, i64);

    // Reading members of something that is not an object is a plain absence.
    int32_t v = 0;
    EXPECT_EQ(Read::Absent, BDraftJson::Int32(ParseJson("[1, 2]"), "i", v));
    EXPECT_EQ(Read::Absent, BDraftJson::Int32(ParseJson("\"text\""), "i", v));
}

TEST(DraftClipJsonRead, ArraysOfFloatsRefuseAnyOtherElement)
{
    const Json::Value o = ParseJson(R"({"ok": [0.5, -1, 2], "mixed": [1, "2"], "nested": [[1]], "obj": {"0": 1},
        "empty": []})");
    std::vector<float> values;
    EXPECT_EQ(Read::Ok, BDraftJson::FloatArray(o, "ok", values));
    EXPECT_EQ((std::vector<float>{0.5f, -1.f, 2.f}), values);
    EXPECT_EQ(Read::Bad, BDraftJson::FloatArray(o, "mixed", values));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(Read::Bad, BDraftJson::FloatArray(o, "nested", values));
    EXPECT_EQ(Read::Bad, BDraftJson::FloatArray(o, "obj", values));
    EXPECT_EQ(Read::Ok, BDraftJson::FloatArray(o, "empty", values));
    EXPECT_EQ(Read::Absent, BDraftJson::FloatArray(o, "none", values));
}

TEST(DraftClipJsonRead, LeadingHexDigitsNameAParameter)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"10037", true, 0x10037}, {"1000d", true, 0x1000d}, {"1000dz9", true, 0x1000d}, {"", true, 0},
        {"xyz", true, 0},         {"FFFFFFFF", true, -1},   {"100000000", false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 12345;
        EXPECT_EQ(c.ok, BDraftJson::LeadingHex(c.text, value)) << c.text;
        EXPECT_EQ(c.ok ? c.value : 12345, value) << c.text;
    }
}

TEST(DraftClipJsonRead, OnlyExistingRegularFilesArePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = (dir.path() + "/font.ttf").toStdString();
    std::ofstream(file) << "x";
    EXPECT_EQ(QString::fromStdString(file), BDraftJson::ExistingFile(file));
    EXPECT_TRUE(BDraftJson::ExistingFile(dir.path().toStdString()).isEmpty());  // a folder
    EXPECT_TRUE(BDraftJson::ExistingFile(file + ".missing").isEmpty());
    EXPECT_TRUE(BDraftJson::ExistingFile("").isEmpty());
}

}  // namespace

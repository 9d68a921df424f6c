#include "OldProjectFixture.h"

#include <QCryptographicHash>
#include <QProcessEnvironment>

using namespace oldprojecttest;

namespace {

// A value inside a JSON document by a path of keys and indexes ("a/0/b").
QJsonValue At(const QJsonObject& root, const QString& path)
{
    QJsonValue v = root;
    for (const QString& part : path.split('/')) {
        bool index = false;
        const int i = part.toInt(&index);
        v = index && v.isArray() ? v.toArray().at(i) : v.toObject().value(part);
    }
    return v;
}

}  // namespace

inline void PrintTo(const QJsonValue& v, std::ostream* os)
{
    *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).constData();
}

namespace {

struct Expect {
    const char* path;
    QJsonValue value;
};

struct Golden {
    const char* name;
    std::vector<Expect> expects;  // values the earlier product's tables prescribe
};

class OldProjectGoldenTest : public OldProjectFixture, public ::testing::WithParamInterface<Golden> {};

TEST_P(OldProjectGoldenTest, ConvertsToGolden)
{
    const Golden& golden = GetParam();
    const oldproject::Conversion result = read(fixture(QString(golden.name) + ".xml"));
    ASSERT_EQ(result.code, 0);
    const QJsonObject got = normalised(result.draft);
    const QString goldenPath = QString(OLDPROJECT_FIXTURES "/") + golden.name + ".json";
    if (QProcessEnvironment::systemEnvironment().contains("KIVO_UPDATE_GOLDENS"))
        WriteFile(goldenPath, QJsonDocument(got).toJson());
    const QJsonObject want = QJsonDocument::fromJson(ReadFile(goldenPath)).object();
    EXPECT_EQ(got, want) << QJsonDocument(got).toJson().constData();
    for (const Expect& e : golden.expects)
        EXPECT_EQ(At(got, e.path), e.value) << golden.name << ": " << e.path;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, OldProjectGoldenTest,
    ::testing::Values(
        Golden{"tracks",
               {
                   // 720 lines are written as 482; the ratio stays width / 720.
                   {"height", 482},
                   {"ratio", double(1280.0f / 720.0f)},
                   {"MainTrackMute", true},
                   {"ruler/MarkPointInfo/0/key", 2},
                   {"ruler/MarkPointInfo/1/value_timestamp", -2},
                   {"mainWindow/browserPanelFiles/1/srcPath", "@DRAFT@/b.mp3"},
                   {"mainWindow/browserPanelFiles/1/SVDraft", true},
                   // Tracks 1 (video, audio), 2, 5 (its overlap above it), the unindexed audio track; from 1.
                   {"trackCount", 6},
                   {"tracks/0/MiddleTrack", true},
                   {"tracks/0/clips/1/10301", 55},
                   {"tracks/0/clips/1/10302", 2},
                   {"tracks/0/clips/1/10303", 250},
                   {"tracks/0/clips/1/upend", true},
                   {"tracks/0/clips/1/AssetInfo/displayName", "a"},
                   {"tracks/0/clips/1/duration", 3500},
                   {"tracks/0/clips/1/MarkPointInfo_oldDraft/0/key", 1500},
                   {"tracks/0/clips/1/BSpeedInfo/speedRate", 2},
                   {"tracks/1/BTrackType", 1},
                   {"tracks/0/clips/0/10301", 0},
                   {"tracks/0/clips/0/10031", 1},
                   {"tracks/0/clips/0/1000d", 1},
                   {"tracks/0/clips/0/AssetInfo/displayName", "a.mp4"},
                   {"tracks/1/clips/0/10301", 0.555 * 100},
                   {"tracks/2/clips/0/upend", QJsonValue(QJsonValue::Undefined)},
                   {"tracks/4/clips/0/inPoint", 1000},
                   {"tracks/4/clips/0/AssetInfo/type", 3},
                   {"tracks/4/clips/0/10031", 0},
                   {"tracks/5/clips/0/AssetInfo/displayName", "Voice"},
                   {"tracks/5/BTrackType", 1},
                   {"tracks/1/clips/0/duration", 5500},
                   {"tracks/1/clips/0/MarkPointInfo_oldDraft/0/key", 2},
               }},
        Golden{"effects",
               {
                   {"tracks/3/trackIndex", 4},
                   {"tracks/3/clips/0/AssetInfo/type", 11},
                   {"tracks/3/clips/0/10051", 50},
                   {"tracks/3/clips/0/10058", 10},
                   {"tracks/3/clips/0/10041", 1},
                   {"tracks/3/clips/0/keyFrameArray/0/timeStamp", 66},
               }},
        Golden{"captions",
               {
                   {"tracks/0/clips/0/inPoint", 2},
                   {"tracks/0/clips/0/outPoint", 2002},
                   {"tracks/0/clips/0/10082", 16711680},
                   {"tracks/0/clips/0/10096", 0},
                   {"tracks/0/clips/0/10097", 50},
                   {"tracks/0/clips/0/10101", 0},
                   {"tracks/0/clips/0/10103", 0},
                   {"tracks/0/clips/0/10089", 4},
                   {"tracks/0/clips/0/10095", 1},
                   {"tracks/0/clips/0/AssetInfo/type", 5},
                   {"tracks/0/clips/0/fileNamePath", "@ROOT@/res-root/res/subtt/huazi/speech"},
                   {"tracks/0/clips/1/10087", -100},
                   {"tracks/0/clips/1/10093", 0},
                   {"tracks/0/clips/1/10089", 0},
                   {"tracks/0/clips/1/AssetInfo/type", 4},
                   {"tracks/0/clips/2/fileNamePath", "@MEDIA@/mat/12"},
                   {"tracks/0/clips/2/10081", "@MEDIA@/mat/12/font.ttf"},
                   {"tracks/1/clips/0/fileNamePath", "@MEDIA@/mat/31"},
                   {"tracks/1/clips/0/10043", 100},
                   {"tracks/1/clips/0/10041", 1},
                   {"tracks/2/BTrackType", 2},
                   {"tracks/2/clips/0/fileNamePath", "@ROOT@/res-root/res/material/AddFocus/config.json"},
                   {"tracks/2/clips/0/AssetInfo/coverPath", "@ROOT@/res-root/res/material/img-addFocus.png"},
               }},
        Golden{"masks",
               {
                   {"tracks/0/clips/0/maskInfo/maskCenterX", 0.5425 + 0.1510344},
                   {"tracks/0/clips/0/maskInfo/maskCenterY", 0.572 + 0.1510344},
                   {"tracks/0/clips/0/maskInfo/maskReverse", 1},
                   {"tracks/0/clips/5/cutInfo/left", 0.25},
                   {"tracks/0/clips/5/cutInfo/bottom", 0.75},
                   {"tracks/0/clips/6/keyFrameArray/0/timeStamp", 66},
                   {"tracks/0/clips/6/10043", 70},
               }}),
    [](const ::testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

}  // namespace

// The built-in captions and stickers a converted draft names are shipped in
// the bundle's resource folder.
TEST_F(OldProjectFixture, BuiltInMaterialsNamedByADraftAreShipped)
{
    resources = QStringLiteral(OLDPROJECT_SHARE_DIR);
    const oldproject::Conversion result = read(fixture("captions.xml"));
    ASSERT_EQ(result.code, 0);
    const QString text = QString::fromUtf8(QJsonDocument(result.draft).toJson(QJsonDocument::Compact));
    QRegularExpression builtIn(QRegularExpression::escape(resources) + "/res/[^\"]*");
    QStringList named;
    for (auto it = builtIn.globalMatch(text); it.hasNext();)
        named << it.next().captured(0);
    named.removeDuplicates();
    EXPECT_GE(named.size(), 4);
    for (const QString& path : named)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

#include <gtest/gtest.h>

#include "BAssetInfo.h"
#include "testsupport/KvTestApp.h"

// The record holds a pixmap, which needs the GUI application.
class ModelAssetInfo : public ::testing::Test {
protected:
    void SetUp() override { kivotest::App(); }
};

TEST_F(ModelAssetInfo, DefaultRecordWritesNoneMarkers)
{
    const QJsonObject o = BAssetInfoToJson(BAssetInfo{}, 1, 0);
    for (const char* key : {"width", "height", "frameRateNum", "frameRateDen", "shotIndex"})
        EXPECT_EQ(o.value(key).toInt(0), -1) << key;
    EXPECT_EQ(o.value("type").toInt(), 1);
    EXPECT_TRUE(o.contains("fontID"));
    EXPECT_EQ(o.value("shotClipId").toString(), "");
}

TEST_F(ModelAssetInfo, RoundTripKeepsEverySerialisedField)
{
    BAssetInfo a;
    a.type = 4;
    a.displayName = "名字";
    a.itemName = "item";
    a.srcPath = "/m/a.mp4";
    a.coverPath = "/m/c.png";
    a.content = "text";
    a.duration = 123456789012LL;
    a.fontSrcPath = "/f.ttf";
    a.originClipType = 2;
    a.videoType = 3;
    a.audioType = 5;
    a.assetItemType = 4;
    a.originSrcFile = "/o.mp4";
    a.realMaterialId = "77";
    a.shotIndex = 3;
    a.shotClipId = "s";
    a.originDuration = 9000;
    a.height = 1080;
    a.width = 1920;
    a.frameRateNum = 30000;
    a.frameRateDen = 1001;
    a.fontID = 4503599627370497LL;
    a.properties.insert(1, "not saved");

    const BAssetInfo b = BAssetInfoFromJson(BAssetInfoToJson(a, 1, 0));
    EXPECT_EQ(b.type, 1);  // the clip's kind, not the record's
    EXPECT_EQ(b.displayName, a.displayName);
    EXPECT_EQ(b.itemName, a.itemName);
    EXPECT_EQ(b.srcPath, a.srcPath);
    EXPECT_EQ(b.coverPath, a.coverPath);
    EXPECT_EQ(b.content, a.content);
    EXPECT_EQ(b.duration, a.duration);
    EXPECT_EQ(b.fontSrcPath, a.fontSrcPath);
    EXPECT_EQ(b.originClipType, a.originClipType);
    EXPECT_EQ(b.videoType, a.videoType);
    EXPECT_EQ(b.audioType, a.audioType);
    EXPECT_EQ(b.assetItemType, a.assetItemType);
    EXPECT_EQ(b.originSrcFile, a.originSrcFile);
    EXPECT_EQ(b.realMaterialId, a.realMaterialId);
    EXPECT_EQ(b.shotIndex, a.shotIndex);
    EXPECT_EQ(b.shotClipId, a.shotClipId);
    EXPECT_EQ(b.originDuration, a.originDuration);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.frameRateNum, a.frameRateNum);
    EXPECT_EQ(b.frameRateDen, a.frameRateDen);
    EXPECT_EQ(b.fontID, a.fontID);
    EXPECT_TRUE(b.properties.isEmpty());
}

TEST_F(ModelAssetInfo, MissingAndTransitionClipsWriteTheirOwnForm)
{
    BAssetInfo a;
    a.duration = 5000;
    a.assetItemType = 4;
    a.videoType = 1;
    a.audioType = 1;
    a.realMaterialId = "9";
    a.fontID = 12;

    const QJsonObject missing = BAssetInfoToJson(a, kAssetClipMissing, 700);
    for (const char* key : {"assetItemType", "videoType", "audioType", "realMaterialId", "fontID"})
        EXPECT_FALSE(missing.contains(key)) << key;
    EXPECT_EQ(missing.value("duration").toInt(), 5000);
    const BAssetInfo back = BAssetInfoFromJson(missing);
    EXPECT_EQ(back.assetItemType, 0);
    EXPECT_EQ(back.videoType, 0);
    EXPECT_EQ(back.audioType, 0);
    EXPECT_EQ(back.realMaterialId, "");
    EXPECT_EQ(back.fontID, 0);

    EXPECT_EQ(BAssetInfoToJson(a, kAssetClipTransition, 700).value("duration").toInt(), 700);
}

TEST_F(ModelAssetInfo, ReaderDefaultsForAbsentKeys)
{
    const BAssetInfo b = BAssetInfoFromJson(QJsonObject{});
    EXPECT_EQ(b.width, -1);
    EXPECT_EQ(b.height, -1);
    EXPECT_EQ(b.frameRateNum, -1);
    EXPECT_EQ(b.frameRateDen, -1);
    EXPECT_EQ(b.shotIndex, 0);
    EXPECT_EQ(b.duration, 0);
    EXPECT_TRUE(b.srcPath.isEmpty());
}

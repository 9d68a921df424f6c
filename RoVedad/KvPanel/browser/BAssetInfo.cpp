#include "BAssetInfo.h"

QJsonObject BAssetInfoToJson(const BAssetInfo& info, int clipType, qint64 visibleDuration)
{
    QJsonObject o;
    o.insert("type", clipType);
    o.insert("displayName", info.displayName);
    o.insert("itemName", info.itemName);
    o.insert("content", info.content);
    o.insert("srcPath", info.srcPath);
    o.insert("coverPath", info.coverPath);
    o.insert("duration", clipType == kAssetClipTransition ? visibleDuration : info.duration);
    o.insert("fontSrcPath", info.fontSrcPath);
    o.insert("originClipType", info.originClipType);
    o.insert("originSrcFile", info.originSrcFile);
    o.insert("originDuration", info.originDuration);
    o.insert("width", info.width);
    o.insert("height", info.height);
    o.insert("frameRateDen", info.frameRateDen);
    o.insert("frameRateNum", info.frameRateNum);
    if (clipType != kAssetClipMissing) {
        o.insert("assetItemType", info.assetItemType);
        o.insert("videoType", info.videoType);
        o.insert("audioType", info.audioType);
        o.insert("realMaterialId", info.realMaterialId);
        o.insert("fontID", info.fontID);
    }
    o.insert("shotIndex", info.shotIndex);
    o.insert("shotClipId", info.shotClipId);
    return o;
}

BAssetInfo BAssetInfoFromJson(const QJsonObject& o)
{
    auto i64 = [&](const char* key, qint64 fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isDouble() ? static_cast<qint64>(v.toDouble()) : fallback;
    };
    auto i32 = [&](const char* key, int fallback) { return static_cast<int>(i64(key, fallback)); };
    auto str = [&](const char* key) { return o.value(QLatin1String(key)).toString(); };

    BAssetInfo info;
    info.type = i32("type", 0);
    info.displayName = str("displayName");
    info.itemName = str("itemName");
    info.content = str("content");
    info.srcPath = str("srcPath");
    info.coverPath = str("coverPath");
    info.duration = i64("duration", 0);
    info.fontSrcPath = str("fontSrcPath");
    info.originClipType = i32("originClipType", 0);
    info.originSrcFile = str("originSrcFile");
    info.originDuration = i64("originDuration", 0);
    info.width = i32("width", -1);
    info.height = i32("height", -1);
    info.frameRateDen = i32("frameRateDen", -1);
    info.frameRateNum = i32("frameRateNum", -1);
    info.assetItemType = i32("assetItemType", 0);
    info.videoType = i32("videoType", 0);
    info.audioType = i32("audioType", 0);
    info.realMaterialId = str("realMaterialId");
    info.fontID = i64("fontID", 0);
    info.shotIndex = i64("shotIndex", 0);
    info.shotClipId = str("shotClipId");
    return info;
}

int ClipKindOfAssetItem(int assetItemType)
{
    static const int kinds[] = {
        /*  4 */ 1, /*  5 */ 2, /*  6 */ 3, /*  7 */ 11, /*  8 */ 1, /*  9 */ 1,  /* 10 */ 3, /* 11 */ 7,
        /* 12 */ 6, /* 13 */ 4, /* 14 */ 4, /* 15 */ 4,  /* 16 */ 9, /* 17 */ 10, /* 18 */ 8, /* 19 */ 0,
        /* 20 */ 0, /* 21 */ 1, /* 22 */ 4, /* 23 */ 4,  /* 24 */ 4, /* 25 */ 6,
    };
    if (assetItemType < 4 || assetItemType > 25) {
        return 0;
    }
    return kinds[assetItemType - 4];
}

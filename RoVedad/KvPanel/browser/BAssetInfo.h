#pragma once
// The media file behind one timeline clip, and its "AssetInfo" object in the
// per-clip draft JSON.

#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QVariant>

struct BAssetInfo {
    int type = 0;                    // clip kind (qma::QmClipType)
    QString displayName;             // name shown for the clip
    QString itemName;                // name of the material item
    QString srcPath;                 // media file
    QString coverPath;               // cover image file
    QString content;                 // content text (caption text)
    QPixmap cover;                   // cover image; never serialised
    qint64 duration = 0;             // milliseconds
    QString fontSrcPath;             // font file
    int originClipType = 0;          // kind of the clip this one was made from
    int videoType = 0;               // VideoSpecificType
    int audioType = 0;               // AudioSpecificType
    int assetItemType = 0;           // AssetItemType of the material
    QString originSrcFile;           // file of the clip this one was made from
    QString realMaterialId;          // online material id
    qint64 shotIndex = -1;           // storyboard shot, -1 for none
    QString shotClipId;              // storyboard shot clip id
    qint64 originDuration = 0;       // duration of the clip this one was made from (ms)
    int height = -1;                 // pixels, -1 for none
    int width = -1;                  // pixels, -1 for none
    int frameRateNum = -1;           // -1 for none
    int frameRateDen = -1;           // -1 for none
    qint64 fontID = 0;               // font id
    QMap<int, QVariant> properties;  // extra properties; never serialised
};

// Clip kinds whose "AssetInfo" is written differently.
constexpr int kAssetClipTransition = 10;
constexpr int kAssetClipMissing = 13;

// The clip kind (qma::QmClipType) a material kind (AssetItemType) becomes:
// 4 -> 1, 5 -> 2, 6 -> 3, 7 -> 11, 8 -> 1, 9 -> 1, 10 -> 3, 11 -> 7, 12 -> 6,
// 13-15 -> 4, 16 -> 9, 17 -> 10, 18 -> 8, 21 -> 1, 22-24 -> 4, 25 -> 6; 0 for
// every other kind.
int ClipKindOfAssetItem(int assetItemType);

// The "AssetInfo" object of a clip of kind clipType. "type" is the clip's
// kind; a transition (10) writes visibleDuration as "duration"; a clip whose
// media is missing (13) leaves out "assetItemType", "videoType",
// "audioType", "realMaterialId" and "fontID".
QJsonObject BAssetInfoToJson(const BAssetInfo& info, int clipType, qint64 visibleDuration);

// Reads an "AssetInfo" object. Missing "width", "height", "frameRateNum" and
// "frameRateDen" read as -1, any other missing key as 0 or empty text (so
// also "shotIndex" reads as 0 when absent).
BAssetInfo BAssetInfoFromJson(const QJsonObject& object);

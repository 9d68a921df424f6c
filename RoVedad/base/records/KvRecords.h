// The records that travel between the material lists, the browser, the
// media bin, the timeline and the dialogs. One header for all of them.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <cstdint>
#include <string>
#include <vector>

// Material kinds, stored in drafts ("assetItemType") and in the media bin
// ("itemType").
enum AssetItemType : int32_t {
    assetItemTypeImport = 0,
    assetItemTypeDefault = 1,
    assetItemTypeTooLong = 2,  // media bin probe refusals
    assetItemTypeTooShort = 3,
    assetItemTypeLocalVideo = 4,
    assetItemTypeLocalAudio = 5,
    assetItemTypeLocalImage = 6,
    assetItemTypeAdjust = 7,
    assetItemTypeVideoMaterial = 8,
    assetItemTypeRoraZeder = 9,
    assetItemTypeImageMaterial = 10,
    assetItemTypeThreeSeries = 11,
    assetItemTypeSticker = 12,
    assetItemTypeTextStyle = 13,
    assetItemTypeTextTemplate = 14,
    assetItemTypeDefaultText = 15,
    assetItemTypeEffect = 16,
    assetItemTypeTransition = 17,
    assetItemTypeFilter = 18,
    assetItemTypeFont = 19,
    assetItemTypeCoverNone = 20,
    assetItemTypeCoverTemplate = 21,
    assetItemTypeCoverDefaultText = 22,
    assetItemTypeCoverTextStyle = 23,
    assetItemTypeCoverTextTemplate = 24,
    assetItemTypeCoverSticker = 25,
    assetItemTypeStoryImport = 26,
};

// Where a video came from.
enum VideoSpecificType : int32_t {
    videoSpecificTypeNone = 0,
    videoSpecificTypeUnknow = videoSpecificTypeNone,  // spelling of the stored name
    videoSpecificTypeLocal = 1,
    videoSpecificTypeLibrary = 2,
    videoSpecificTypeRecord = 3,
};

// Where an audio came from.
enum AudioSpecificType : int32_t {
    audioSpecificTypeNone = 0,
    audioSpecificTypeUnknow = audioSpecificTypeNone,  // spelling of the stored name
    audioSpecificTypeLocal = 1,
    audioSpecificTypeLibraryBgm = 2,
    audioSpecificTypeLibrarySoundEffect = 3,
    audioSpecificTypeRecord = 4,
    audioSpecificTypeAudioSeparation = 5,  // audio separated from a video
};

// One material or media file. Members in record order; "compared" marks the
// members operator== looks at (in this order, false at the first difference).
// Names used for the same member elsewhere: name = itemName (file name with
// extension), title = displayName (without the last extension), singer =
// authorName, fromMaterialLibType = categoryItemType, m_strId = id, lost =
// isMissing, cover = coverPixmap, videoSpecificType = videoType,
// audioSpecificType = audioType, fontID = fontId.
struct AssetItemInfo {
    AssetItemType itemType = assetItemTypeDefault;        // 1 compared
    int32_t categoryItemType = 1;                         // 2 compared; 8 marks the hot-meme category
    bool isSelected = false;                              // 3 compared; a list tile's selection
    QString itemName;                                     // 4 compared
    QString authorName;                                   // 5 compared
    QString srcPath;                                      // 6 compared; the file or resource folder
    QString lostPath;                                     // 7 compared; where the file went missing
    QString fontSrcPath;                                  // 8 compared
    qint64 duration = 0;                                  // 9 compared; milliseconds
    qint64 fontId = 0;                                    // 10 compared
    QString durationText;                                 // 11 compared; "hh:mm:ss"
    QPixmap coverPixmap;                                  // 12
    QString coverPath;                                    // 13
    QString displayName;                                  // 14 compared; also the caption text
    QString extra;                                        // 15 compared; the material's extra JSON
    bool isMissing = false;                               // 16 compared; the file is missing on disk
    QString id;                                           // 17 compared; material id (decimal)
    VideoSpecificType videoType = videoSpecificTypeNone;  // 18
    QString bagUrl;                                       // 19 compared; template member package address
    QString bagPath;                                      // 20 compared; its local file
    qint64 shotIndex = -1;                                // 21
    QString shotClipId;                                   // 22
    int32_t height = 0;                                   // 23 compared
    int32_t width = 0;                                    // 24 compared
    int32_t frameRateNum = 0;                             // 25 compared
    int32_t frameRateDen = 1;                             // 26
    QString materialId;                                   // 27 compared; online material id (decimal)
    QString musicSid;                                     // 28 compared; a music's song id
    QString coverUrl;                                     // 29 compared
    QString coverLocalPath;                               // 30 compared
    QString downloadUrl;                                  // 31 compared; for music the play address
    QString bagLocalPath;                                 // 32 compared; the file a download writes
    AudioSpecificType audioType = audioSpecificTypeNone;  // 33 compared
    // Members of a cover template; the records belong to whoever filled the map.
    QMap<QString, AssetItemInfo*> subAssets;  // 34
    QDateTime importTime;                     // 35 compared
    QDateTime recentlyUsedTime;               // 36
    QString coverTemplateId;                  // 37

    bool operator==(const AssetItemInfo& other) const;
    bool operator!=(const AssetItemInfo& other) const { return !(*this == other); }

    // The first of id, materialId and coverTemplateId that is neither empty
    // nor "0", else the last one.
    QString realMaterialId() const;
};

// One downloadable material of the effect lists.
struct SKvEffectInfo {
    QString id;
    QString bindMaterialId;
    QString bindMaterialType;
    QString editedName;
    QString name;
    QString coverUrl;
    QString staticCoverUrl;
    QString previewVideoUrl;  // also the package address when downloadUrl is empty
    QString extra;
    int type = 0;  // an AssetItemType
    QString downloadUrl;
    QString fontUrl;
    qint64 duration = -1;
    qint64 fontId = 0;
    QString coverLocalPath;
    QString staticCoverLocalPath;
    QString bagLocalPath;
    QString fontLocalPath;
    QString authorName;
    qint64 downloadStartMs = 0;
};

// A request for favourite materials by id.
struct CategoriesFavorites {
    std::vector<uint64_t> ids;
    int type = 0;  // material kind; 0 asks for fonts
};

struct FontProperty {
    QString fontId;
    QString downloadUrl;
    QString bagLocalPath;
    QString srcPath;
};

struct KivoPreCategories {
    qint64 id = 0;
    QString name;
    int type = -1;
};

struct KvPreVideoSearch {
    int typeId = 0;  // 20 sound effects, 59 music
    int page = 1;
    int pageSize = 40;
    std::string keyword;  // UTF-8
};

struct STRoraZederMaterials {
    std::string id;
    qint64 duration = 0;
    std::string cover;
    std::string url;
};

// Text-to-video records.
struct ShotMedia {
    qint64 trimInMs = 0;
    qint64 trimOutMs = 0;
    qint64 durationMs = 0;
    QString description;
    QString displayName;
    QString clipId;
    QString url;        // address of the media
    QString localPath;  // the downloaded file
};

struct ShotAudio {
    qint64 trimInMs = 0;
    qint64 trimOutMs = 0;
    qint64 durationMs = 0;
    QString description;
    QString displayName;
    QString voiceId;
    QString voiceName;
    QString url;        // address of the speech
    QString localPath;  // the downloaded file
};

struct ShotCaption {
    qint64 inPointMs = 0;
    qint64 outPointMs = 0;
    qint64 durationMs = 0;
    QString content;
    int fontSize = 44;
    QString fontColor;
    int outlineThick = 4;
    QString outlineColor;
};

struct TtvShot {
    QString id;
    ShotMedia media;
    ShotAudio audio;
    QVector<ShotCaption> captions;
};

struct TtvDetail {
    QString id;
    QString name;
    int status = 0;
    int aspectRatio = 6;  // frame-shape code
    QVector<TtvShot> shots;
    int duration = 0;
};

// Registers the records as Qt meta types (queued signals); safe to call again.
void RegisterKvRecordMetaTypes();

Q_DECLARE_METATYPE(AssetItemInfo)
Q_DECLARE_METATYPE(QList<AssetItemInfo>)
Q_DECLARE_METATYPE(SKvEffectInfo)
Q_DECLARE_METATYPE(CategoriesFavorites)
Q_DECLARE_METATYPE(TtvShot)
Q_DECLARE_METATYPE(ShotAudio)
Q_DECLARE_METATYPE(TtvDetail)

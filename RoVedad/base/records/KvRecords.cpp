#include "KvRecords.h"

bool AssetItemInfo::operator==(const AssetItemInfo& o) const
{
    return itemType == o.itemType && categoryItemType == o.categoryItemType && isSelected == o.isSelected &&
           itemName == o.itemName && authorName == o.authorName && srcPath == o.srcPath && lostPath == o.lostPath &&
           fontSrcPath == o.fontSrcPath && duration == o.duration && fontId == o.fontId &&
           durationText == o.durationText && displayName == o.displayName && extra == o.extra &&
           isMissing == o.isMissing && id == o.id && bagUrl == o.bagUrl && bagPath == o.bagPath && height == o.height &&
           width == o.width && frameRateNum == o.frameRateNum && materialId == o.materialId && musicSid == o.musicSid &&
           coverUrl == o.coverUrl && coverLocalPath == o.coverLocalPath && downloadUrl == o.downloadUrl &&
           bagLocalPath == o.bagLocalPath && audioType == o.audioType && importTime == o.importTime;
}

QString AssetItemInfo::realMaterialId() const
{
    for (const QString* candidate : {&id, &materialId}) {
        if (!candidate->isEmpty() && *candidate != QLatin1String("0"))
            return *candidate;
    }
    return coverTemplateId;
}

void RegisterKvRecordMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<AssetItemInfo>("AssetItemInfo");
        qRegisterMetaType<QList<AssetItemInfo>>("QList<AssetItemInfo>");
        qRegisterMetaType<SKvEffectInfo>("SKvEffectInfo");
        qRegisterMetaType<CategoriesFavorites>("CategoriesFavorites");
        qRegisterMetaType<TtvShot>("TtvShot");
        qRegisterMetaType<ShotAudio>("ShotAudio");
        qRegisterMetaType<TtvDetail>("TtvDetail");
        return true;
    }();
    (void)done;
}

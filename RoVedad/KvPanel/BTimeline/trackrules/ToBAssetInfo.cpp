#include "ToBAssetInfo.h"

void ToBAssetInfo(const AssetItemInfo* item, BAssetInfo& asset)
{
    if (!item) {
        return;
    }
    asset.assetItemType = item->itemType;
    asset.type = item->isMissing ? kAssetClipMissing : ClipKindOfAssetItem(item->itemType);
    asset.displayName = item->displayName;
    asset.content = item->displayName;
    asset.itemName = item->itemName;
    asset.srcPath = item->srcPath;
    asset.cover = item->coverPixmap;
    asset.coverPath = item->coverPath;
    asset.duration = item->duration;
    asset.fontSrcPath = item->fontSrcPath;
    asset.height = item->height;
    asset.width = item->width;
    asset.frameRateNum = item->frameRateNum;
    asset.frameRateDen = item->frameRateDen;
    asset.videoType = item->videoType;
    asset.audioType = item->audioType;
    asset.shotIndex = item->shotIndex;
    asset.shotClipId = item->shotClipId;
    asset.fontID = item->fontId;
    asset.realMaterialId = item->materialId;
}

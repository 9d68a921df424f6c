#include "ToBAssetInfo.h"

int ClipKindOfAssetItemType(int assetItemType)
{
    // Clip kinds: 1 video, 2 audio, 3 picture, 4 text, 6 sticker, 7 three
    // series, 8 filter, 9 effect, 10 transition, 11 colour adjustment.
    static const int kinds[] = {
        0, 0, 0, 0,                                                          // 0..3
        1, 2, 3, 11, 1, 1, 3, 7, 6, 4, 4, 4, 9, 10, 8, 0, 0, 1, 4, 4, 4, 6,  // 4..25
    };
    if (assetItemType < 0 || assetItemType >= int(sizeof(kinds) / sizeof(kinds[0])))
        return 0;
    return kinds[assetItemType];
}

void ToBAssetInfo(const AssetItemInfo* item, BAssetInfo& asset)
{
    if (!item)
        return;
    asset.assetItemType = int(item->itemType);
    asset.type = item->isMissing ? 13 : ClipKindOfAssetItemType(int(item->itemType));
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
    asset.videoType = int(item->videoType);
    asset.audioType = int(item->audioType);
    asset.shotIndex = item->shotIndex;
    asset.shotClipId = item->shotClipId;
    asset.fontID = item->fontId;
    asset.realMaterialId = item->realMaterialId();
}

// The conversion of a material item of the browser into the asset record a
// timeline clip is made from: the clip kind follows from the item's kind (a
// missing file gives the missing-material kind 13), and the item's names,
// paths, sizes, origin types and ids are carried over.
#pragma once

#include "BAssetInfo.h"
#include "KvRecords.h"

// The clip kind (qma::QmClipType value) for an asset item type; 0 when the
// kind makes no clip.
int ClipKindOfAssetItemType(int assetItemType);
void ToBAssetInfo(const AssetItemInfo* item, BAssetInfo& asset);

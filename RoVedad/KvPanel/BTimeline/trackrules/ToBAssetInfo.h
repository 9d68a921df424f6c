// The one conversion from a material item (AssetItemInfo) to the asset record
// of a timeline clip (BAssetInfo).
#pragma once

#include "BAssetInfo.h"
#include "KvRecords.h"

// Fills asset from item: the clip kind from the material kind (13 when the
// item's file is missing), display name and content from the item's display
// name, and the names, paths, cover, duration, size, frame rate, origins,
// shot and font fields copied. A null item leaves asset untouched.
void ToBAssetInfo(const AssetItemInfo* item, BAssetInfo& asset);

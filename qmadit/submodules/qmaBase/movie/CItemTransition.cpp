#include "movie/CItemTransition.h"

#include <cstdio>

CItemTransition::CItemTransition(CMovieTrack* track, CBaseInst* inst) : CItemBase(track, inst)
{
    SetObjectName("CItemTransition");
    itemType = QMA_ITEM_TRANSITION;
    std::snprintf(kindLabel, sizeof(kindLabel), "%s", "itemTransition");
}

int CItemTransition::OpenFile(const char* path, int flags)
{
    const int result = CItemBase::OpenFile(path, flags);
    mediaPos = 0;
    mediaEnd = kDefaultLength;
    return result;
}

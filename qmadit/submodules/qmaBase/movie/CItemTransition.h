#pragma once
// The transition between two neighbouring video clips of a track until the
// effects library draws transitions: it sits across the cut with the track's
// placement rules, keeps the length the editor gives it and draws nothing of
// its own, so the picture cuts from one clip to the next.

#include "movie/CItemBase.h"

class CItemTransition : public CItemBase {
public:
    // Length of a transition before the editor sets one (ms).
    static constexpr int64_t kDefaultLength = 1000;

    CItemTransition(CMovieTrack* track, CBaseInst* inst);
    int OpenFile(const char* path, int flags) override;
};

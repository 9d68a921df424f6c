#include "BTrack.h"

#include "BTimeline.h"

BTrack::BTrack(int index, BTimeline* timeline)
    : QObject(nullptr)
    , qma::QmTrack(index, timeline)
{
}

BTrack::~BTrack() = default;

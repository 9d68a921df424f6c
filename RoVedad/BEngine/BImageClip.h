#pragma once
// Picture, sticker and three-series clips: their duration is their trimmed
// length.

#include "BClip.h"

class BImageClip : public BClip {
    Q_OBJECT
public:
    BImageClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent = nullptr);
    ~BImageClip() override;

    // Trim out minus trim in.
    long long GetDuration() override;
};

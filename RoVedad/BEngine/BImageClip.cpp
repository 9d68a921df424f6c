#include "BImageClip.h"

BImageClip::BImageClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent)
    : BClip(item, type, name, track, parent)
{}

BImageClip::~BImageClip() = default;

long long BImageClip::GetDuration() { return GetTrimOut() - GetTrimIn(); }

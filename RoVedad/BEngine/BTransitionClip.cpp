#include "BTransitionClip.h"

BTransitionClip::BTransitionClip(void* item, qma::QmClipType type, const char* name, BTrack* track,
                                 QObject* parent)
    : BClip(item, type, name, track, parent)
{
}

BTransitionClip::~BTransitionClip() = default;

bool BTransitionClip::IsValid() const { return false; }
bool BTransitionClip::IsPre(QPointer<BClip>) { return false; }
bool BTransitionClip::IsNext(QPointer<BClip>) { return false; }
QPair<int64_t, int64_t> BTransitionClip::GetDurationLimits() { return {m_minDuration, m_maxDuration}; }
void BTransitionClip::RecalculateLimits() {}
bool BTransitionClip::NeedUpdate() { return false; }
void BTransitionClip::Update() {}
void BTransitionClip::UpdateDuration(int) {}
bool BTransitionClip::AdvanceRecalculateLimits(long long, long long) { return false; }

#include "BTransitionClip.h"

#include <QStringList>

#include <algorithm>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"

namespace {

int64_t FloorHalf(int64_t n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

}  // namespace

int64_t BTransitionClip::MaxDurationFor(int64_t shorter)
{
    if (shorter >= kLongNeighbour) {
        return kMaxDuration;
    }
    const int64_t frames = FloorHalf(BFrameGrid::FrameNum(static_cast<double>(shorter)));
    return std::max(BFrameGrid::FrameTimeMs(frames & ~int64_t(1)), kMinDuration);
}

int64_t BTransitionClip::LegacyMaxDurationFor(int64_t shorter)
{
    const int64_t frames = BFrameGrid::FrameNum(static_cast<double>(shorter));
    return std::min(std::max(BFrameGrid::FrameTimeMs(frames & ~int64_t(1)), kMinDuration), kMaxDuration);
}

BTransitionClip::Placement BTransitionClip::PlaceAtCut(int64_t duration, int64_t prevOut, int64_t nextIn,
                                                       bool overlapped)
{
    Placement place;
    if (overlapped) {
        place.inPoint = prevOut - duration;
        place.length = duration;
    } else {
        const int64_t half = duration / 2;
        place.inPoint = prevOut - half;
        place.length = (nextIn + half) - place.inPoint;
    }
    return place;
}

BTransitionClip::BTransitionClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent)
    : BClip(item, type, name, track, parent)
{
    // Non-zero when the transition overlaps its neighbours instead of lying
    // across the cut.
    int overlapped = 0;
    m_overlapped =
        GetMediaParam(qma::MediaParam::TransitionOverlap, &overlapped, nullptr, nullptr) == 0 && overlapped != 0;
    if (IsValid()) {
        RecalculateLimits();
    }
}

BTransitionClip::~BTransitionClip() = default;

bool BTransitionClip::IsValid()
{
    if (!qma::QmClip::IsValid()) {
        return false;
    }
    qma::QmClip* prev = Prev();
    qma::QmClip* next = Next();
    if (!prev || !next) {
        return false;
    }
    if (std::min(prev->GetVisibleDuration(), next->GetVisibleDuration()) < kMinNeighbourDuration) {
        return false;
    }
    return NeighboursJoin(prev->GetOutPoint(), next->GetInPoint());
}

bool BTransitionClip::IsPre(QPointer<BClip> clip)
{
    qma::QmClip* given = clip.data();
    return Prev() == given;
}

bool BTransitionClip::IsNext(QPointer<BClip> clip)
{
    qma::QmClip* given = clip.data();
    return Next() == given;
}

QPair<int64_t, int64_t> BTransitionClip::GetDurationLimits() { return {m_minDuration, m_maxDuration}; }

bool BTransitionClip::UsesLegacyLimits()
{
    BEngineManager* manager = BEngineManager::Inst();
    BDraftManager* drafts = manager ? manager->getDraftManager() : nullptr;
    if (!drafts) {
        return false;
    }
    const QStringList parts = drafts->version().split(QLatin1Char('.'));
    const int wanted[3] = {2, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const int part = i < parts.size() ? parts[i].toInt() : 0;
        if (part != wanted[i]) {
            return part < wanted[i];
        }
    }
    return false;
}

void BTransitionClip::RecalculateLimits()
{
    qma::QmClip* prev = Prev();
    qma::QmClip* next = Next();
    if (!prev || !next) {
        return;
    }
    int64_t maximum = 0;
    if (UsesLegacyLimits()) {
        int64_t before = prev->GetVisibleDuration();
        int64_t after = next->GetVisibleDuration();
        // A neighbour already joined to another transition at its far end
        // counts only up to that transition.
        if (qma::QmClip* far = PrevSwitch()) {
            before = prev->GetOutPoint() - far->GetOutPoint();
        }
        if (qma::QmClip* far = NextSwitch()) {
            after = far->GetInPoint() - next->GetInPoint();
        }
        maximum = LegacyMaxDurationFor(std::min(before, after));
    } else {
        maximum = MaxDurationFor(std::min(prev->GetVisibleDuration(), next->GetVisibleDuration()));
    }
    const bool changed = m_minDuration != kMinDuration || m_maxDuration != maximum;
    m_minDuration = kMinDuration;
    m_maxDuration = maximum;
    if (changed) {
        emit DurationLimitsChanged(qMakePair(m_minDuration, m_maxDuration));
    }
}

bool BTransitionClip::NeedUpdate()
{
    if (!IsValid()) {
        return false;
    }
    RecalculateLimits();
    const int64_t duration = GetVisibleDuration();
    return duration < m_minDuration || duration > m_maxDuration;
}

void BTransitionClip::Update()
{
    if (!IsValid()) {
        return;
    }
    const int64_t duration = GetVisibleDuration();
    if (duration < m_minDuration) {
        UpdateDuration(static_cast<int>(m_minDuration));
    } else if (duration > m_maxDuration) {
        UpdateDuration(static_cast<int>(m_maxDuration));
    }
}

void BTransitionClip::UpdateDuration(int duration)
{
    if (!IsValid()) {
        return;
    }
    int64_t wanted = duration;
    if (wanted > m_maxDuration) {
        wanted = m_maxDuration;
    }
    if (wanted < m_minDuration) {
        wanted = m_minDuration;
    }
    const Placement place = PlaceAtCut(wanted, Prev()->GetOutPoint(), Next()->GetInPoint(), m_overlapped);
    if (wanted == GetVisibleDuration() && place.inPoint == GetInPoint()) {
        return;
    }
    UpdateTrimOut(GetTrimIn() + place.length);
    UpdateInPoint(place.inPoint);
}

bool BTransitionClip::AdvanceRecalculateLimits(long long prevDuration, long long nextDuration)
{
    qma::QmClip* prev = Prev();
    qma::QmClip* next = Next();
    if (prevDuration < 0) {
        prevDuration = prev ? prev->GetVisibleDuration() : 0;
    }
    if (nextDuration < 0) {
        nextDuration = next ? next->GetVisibleDuration() : 0;
    }
    const int64_t shorter = std::min<int64_t>(prevDuration, nextDuration);
    // Unlike the stored limits, the look-ahead limit is not raised to the
    // minimum, and always follows the current rule.
    int64_t limit = kMaxDuration;
    if (shorter < kLongNeighbour) {
        const int64_t frames = FloorHalf(BFrameGrid::FrameNum(static_cast<double>(shorter)));
        limit = BFrameGrid::FrameTimeMs(frames & ~int64_t(1));
    }
    const int64_t duration = GetVisibleDuration();
    return duration >= kMinDuration && duration <= limit;
}

#pragma once
// The transition between two neighbouring clips of a track. It keeps the
// range of durations it may take, recomputes that range from the lengths of
// its neighbours, clamps and places itself and tells listeners when the range
// changes. Durations count frames of a fixed 30 fps.

#include <QPair>
#include <QPointer>

#include <cstdint>

#include "BClip.h"

class BTransitionClip : public BClip {
    Q_OBJECT
public:
    // Shortest and longest duration a transition may take (ms).
    static constexpr int64_t kMinDuration = 100;
    static constexpr int64_t kMaxDuration = 10000;
    // Shortest visible duration of a clip that a transition may join (ms).
    static constexpr int64_t kMinNeighbourDuration = 200;
    // From this shorter neighbour on, the longest duration is kMaxDuration.
    static constexpr int64_t kLongNeighbour = 20000;
    // Two clips join when the next one starts less than this after the
    // previous one ends (ms): one frame of the 30 fps grid, rounded up. The
    // engine keeps a transition only while its clips lie within 33 ms of
    // each other; the track's placement check and IsValid both use this.
    static constexpr int64_t kJoinGap = 34;
    static bool NeighboursJoin(int64_t prevOut, int64_t nextIn) { return nextIn - prevOut < kJoinGap; }

    // Longest duration for neighbours whose shorter visible duration is
    // shorter: about half of it in an even number of frames, at least
    // kMinDuration; kMaxDuration from kLongNeighbour on.
    static int64_t MaxDurationFor(int64_t shorter);
    // The same for drafts made before 2.0.0: the shorter neighbour in an
    // even number of frames, kept within kMinDuration..kMaxDuration.
    static int64_t LegacyMaxDurationFor(int64_t shorter);
    // Where a transition of duration (already clamped) goes at the cut after
    // a clip ending at prevOut, the next clip starting at nextIn: an
    // overlapped one ends at the cut, another lies half before and half
    // after it.
    struct Placement {
        int64_t inPoint = 0;
        int64_t length = 0;
    };
    static Placement PlaceAtCut(int64_t duration, int64_t prevOut, int64_t nextIn, bool overlapped);

    BTransitionClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent = nullptr);
    ~BTransitionClip() override;

    // Whether the transition joins two clips: a usable engine clip with both
    // neighbours, each at least kMinNeighbourDuration long, that join
    // (NeighboursJoin). Not an override: through a BClip or engine clip
    // pointer IsValid() still answers whether the engine item is usable,
    // which every engine call of the clip relies on.
    bool IsValid();
    bool IsOverlapped() const { return m_overlapped; }
    bool IsPre(QPointer<BClip> clip);
    bool IsNext(QPointer<BClip> clip);

    QPair<int64_t, int64_t> GetDurationLimits() override;
    // Recomputes the limits; emits DurationLimitsChanged when they changed.
    void RecalculateLimits();
    // Whether the duration lies outside freshly computed limits.
    bool NeedUpdate();
    // Clamps the duration into the current limits.
    void Update();
    // Places the transition with duration clamped to the limits.
    void UpdateDuration(int duration);
    // Whether the current duration would be allowed with neighbours of these
    // visible durations (a negative one stands for the neighbour's own).
    bool AdvanceRecalculateLimits(long long prevDuration, long long nextDuration);

signals:
    void DurationLimitsChanged(QPair<int64_t, int64_t> limits);

private:
    // Drafts made before 2.0.0 keep their older limit rule.
    static bool UsesLegacyLimits();

    int64_t m_minDuration = kMinDuration;
    int64_t m_maxDuration = kMaxDuration;
    bool m_overlapped = false;
};

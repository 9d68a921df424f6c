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
    BTransitionClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent = nullptr);
    ~BTransitionClip() override;

    // Valid engine clip with both neighbours, each at least 200 ms long,
    // touching each other.
    bool IsValid() const override;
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
    int64_t m_minDuration = 100;
    int64_t m_maxDuration = 10000;
    bool m_overlapped = false;
};

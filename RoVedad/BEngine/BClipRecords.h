#pragma once
// Records a timeline clip keeps on the editor side, and the small rules of a
// clip that need no engine: id allocation and fitting fades into a clip.

#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>

// The editor's copy of a clip's speed. Passed by value.
struct BSpeedInfo {
    double speedDuration = 0;    // visible duration times rate (ms)
    int32_t speedType = 1;       // 1 constant rate, 2 speed curve
    double speedRate = 1.0;      // constant speed factor
    QList<QPointF> pointList;    // curve points
    QString speedCurveTypeName;  // chosen curve preset

    // A curve, or a constant rate other than exactly 1.
    bool IsSpeeded() const { return speedRate != 1.0 || speedType == 2; }
};

// The editor's copy of a clip's chroma-key settings. Copied whole.
struct SBMatting {
    int32_t mattingOpen = -1;       // 1 on, 0 off, -1 never set
    int64_t mattingColor = 0xFF00;  // 0xRRGGBB, pure green
    float mattingTolerance = 0.25f;
    float mattingSoftness = 0.25f;
    float mattingRadius = 0.05f;
};

// A new clip id: milliseconds since the epoch plus a process-wide counter
// that every call advances. Ids are unique in the process and strictly
// increasing from call to call, also within one millisecond and when the
// wall clock steps back.
int64_t BNextClipId();

// Fits fade-in and fade-out into a clip's visible duration. Nothing changes
// while they fit; when the duration is at most twice the shorter fade both
// become half the duration, otherwise the longer fade gives way to the
// shorter one. Answers whether the fades changed.
bool BFitFades(int64_t visibleDuration, int& fadeIn, int& fadeOut);

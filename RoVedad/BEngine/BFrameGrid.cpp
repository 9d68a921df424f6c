#include "BFrameGrid.h"

#include <cmath>

namespace BFrameGrid {

int32_t FrameNum(double ms) { return static_cast<int32_t>(std::floor(ms * kFramesPerMs + 0.5)); }

double FrameTime(int64_t frame) { return static_cast<double>(frame) / kFramesPerMs; }

int64_t FrameTimeMs(int64_t frame) { return static_cast<int64_t>(FrameTime(frame)); }

bool CursorTarget(double cursor, double position, bool snap, double& target)
{
    double t = position < 0 ? 0.0 : position;
    if (snap)
        t = Snap(t);
    if (std::fabs(t - cursor) < 1.0)
        return false;
    target = t;
    return true;
}

namespace {

// Half away from zero, as the editor rounds pixels and frames.
int64_t RoundHalfAway(double v) { return static_cast<int64_t>(v >= 0 ? v + 0.5 : v - 0.5); }

}  // namespace

int SnapPx(double x, double pxPerMs)
{
    const double pxPerFrame = pxPerMs / kFramesPerMs;
    if (!(pxPerFrame > 0))
        return static_cast<int>(RoundHalfAway(x));
    return static_cast<int>(RoundHalfAway(static_cast<double>(RoundHalfAway(x / pxPerFrame)) * pxPerFrame));
}

int64_t SnapNeedleMs(double position)
{
    const int64_t p = static_cast<int64_t>(position);
    return static_cast<int64_t>(static_cast<double>(RoundHalfAway(static_cast<double>(p) * kFramesPerMs)) /
                                kFramesPerMs);
}

int64_t PixelToFrameMs(double x, double pxPerMs)
{
    if (!(pxPerMs > 0))
        return 0;
    const int64_t frames = RoundHalfAway(x / pxPerMs * kFramesPerMs);
    return RoundHalfAway(static_cast<double>(frames) / kFramesPerMs);
}

}  // namespace BFrameGrid

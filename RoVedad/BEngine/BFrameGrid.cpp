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

}  // namespace BFrameGrid

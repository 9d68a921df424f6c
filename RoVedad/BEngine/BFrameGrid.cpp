#include "BFrameGrid.h"

#include <cmath>

namespace BFrameGrid {

int32_t FrameNum(double ms) {
    return static_cast<int32_t>(std::floor(ms * kFramesPerMs + 0.5));
}

double FrameTime(int64_t frame) {
    return static_cast<double>(frame) / kFramesPerMs;
}

int64_t FrameTimeMs(int64_t frame) {
    return static_cast<int64_t>(FrameTime(frame));
}

}  // namespace BFrameGrid

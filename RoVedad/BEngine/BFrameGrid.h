#pragma once
// The timeline's fixed 30 frames-per-second grid. Timeline times are
// milliseconds; the cursor, frame counts, key-frame times and preview ranges
// are placed on this grid with the rounding below, in one place.

#include <cstdint>

namespace BFrameGrid {

// Frames per millisecond (30 frames per second).
constexpr double kFramesPerMs = 0.03;

// Nearest frame of a time: floor(t * 0.03 + 0.5) as a 32-bit integer, so a
// time exactly between two frames goes to the later one (2.5 frames -> 3,
// -1.5 -> -1, -1.51 -> -2).
int32_t FrameNum(double ms);

// Time of a frame, n / 0.03 in double precision (33.333... ms per frame).
double FrameTime(int64_t frame);

// Time of a frame truncated towards zero to whole milliseconds (1 -> 33,
// 2 -> 66, 3 -> 100).
int64_t FrameTimeMs(int64_t frame);

// A time moved to its nearest frame, in double precision (50 -> 66.666...).
inline double Snap(double ms) { return FrameTime(FrameNum(ms)); }

// A time moved to its nearest frame, truncated to whole milliseconds
// (1010 -> 1000, 1017 -> 1033).
inline int64_t SnapMs(double ms) { return FrameTimeMs(FrameNum(ms)); }

// Where a cursor move ends: the position raised to 0 when negative, snapped
// when asked. Answers false, and leaves target alone, when that place lies
// less than 1 ms from the cursor (a move that seeks and signals nothing).
bool CursorTarget(double cursor, double position, bool snap, double& target);

// A pixel position at pxPerMs on its nearest frame boundary, in whole pixels
// (at 0.135 px/ms, 4.5 px a frame: 100.2 -> 99).
int SnapPx(double x, double pxPerMs);

// The needle moved to its nearest frame: the position truncated to whole
// ms, then rounded to a frame, truncated again (1016.9 -> 1000, 1017 -> 1033).
int64_t SnapNeedleMs(double position);

// The frame time (ms) nearest to a pixel position at pxPerMs: at 0.1 px/ms
// x = 100 gives 1000, at 0.07 px/ms x = 100 gives 1433.
int64_t PixelToFrameMs(double x, double pxPerMs);

}  // namespace BFrameGrid

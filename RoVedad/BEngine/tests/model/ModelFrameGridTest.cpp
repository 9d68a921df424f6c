#include <gtest/gtest.h>

#include "BFrameGrid.h"

TEST(ModelFrameGrid, FrameNumRoundsHalvesUpward)
{
    struct Case {
        double frames;
        int32_t expected;
    };
    const Case cases[] = {{2.5, 3}, {-1.5, -1}, {-1.51, -2}, {0.49, 0}, {0, 0}, {1.5, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(BFrameGrid::FrameNum(c.frames / BFrameGrid::kFramesPerMs), c.expected) << c.frames;
}

TEST(ModelFrameGrid, SnapLandsOnTheNearestFrame)
{
    struct Case {
        double ms;
        int64_t snapped;
    };
    const Case cases[] = {{1010, 1000}, {1017, 1033}, {12345, 12333}, {50, 66},
                          {16, 0},      {17, 33},     {-10, 0},       {-50, -33}};
    for (const Case& c : cases)
        EXPECT_EQ(BFrameGrid::SnapMs(c.ms), c.snapped) << c.ms;

    EXPECT_NEAR(BFrameGrid::Snap(50), 200.0 / 3.0, 1e-9);
    EXPECT_EQ(BFrameGrid::FrameTimeMs(1), 33);
    EXPECT_EQ(BFrameGrid::FrameTimeMs(2), 66);
    EXPECT_EQ(BFrameGrid::FrameTimeMs(3), 100);
    EXPECT_EQ(BFrameGrid::FrameTimeMs(4), 133);
    EXPECT_EQ(BFrameGrid::FrameTimeMs(30 * 3600), 3600000);
}

TEST(ModelFrameGrid, SnappedTimesAreFixedPoints)
{
    // Snapping a time that is already on the grid keeps it, so a cursor set
    // twice to the same place does not drift.
    for (int64_t frame = -100; frame <= 100000; frame += 7) {
        const double t = BFrameGrid::FrameTime(frame);
        ASSERT_EQ(BFrameGrid::FrameNum(t), frame);
        ASSERT_EQ(BFrameGrid::FrameNum(double(BFrameGrid::FrameTimeMs(frame))), frame);
    }
}

TEST(ModelFrameGrid, CursorMovesOnlyWhenTheTargetIsAtLeastOneMillisecondAway)
{
    struct Case {
        double cursor, position;
        bool snap;
        bool moves;
        double target;
    };
    const Case cases[] = {
        {0, 50, true, true, 200.0 / 3.0},  // frame 2
        {0, 16, true, false, 0},           // snaps back onto the cursor
        {0, 0.5, false, false, 0},         // under 1 ms without snapping
        {10, 11, false, true, 11},         // exactly 1 ms away
        {100, -40, false, true, 0},        // negative positions start at 0
        {0, -40, true, false, 0},         {1000, 1017, true, true, 1000 + 100.0 / 3.0},
    };
    for (const Case& c : cases) {
        double target = -1;
        EXPECT_EQ(BFrameGrid::CursorTarget(c.cursor, c.position, c.snap, target), c.moves) << c.position;
        if (c.moves) {
            EXPECT_NEAR(target, c.target, 1e-9) << c.position;
        } else {
            EXPECT_EQ(target, -1) << c.position;
        }
    }
    double target = 0;
    ASSERT_TRUE(BFrameGrid::CursorTarget(0, 50, true, target));
    EXPECT_EQ(static_cast<int64_t>(target), 66);  // the seek and signal position
}

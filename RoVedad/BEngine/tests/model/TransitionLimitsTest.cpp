// The transition's rules that need no engine item: duration limits from the
// neighbours' lengths, placement at the cut, and when two clips join.
#include <gtest/gtest.h>

#include "BTransitionClip.h"

namespace {

TEST(TransitionLimitsTest, LongestDurationIsHalfTheShorterNeighbourInEvenFrames)
{
    struct Case {
        int64_t shorter;
        int64_t current;  // drafts from 2.0.0 on
        int64_t legacy;   // drafts before 2.0.0
    };
    const Case cases[] = {
        {1000, 466, 1000},                       // neighbours of 1000 and 3000 ms: 30 frames -> 15 -> 14 -> 466 ms
        {3000, 1466, 3000},    {240, 100, 200},  // 7 frames -> 3 -> 2 -> 66 ms, raised to the minimum
        {200, 100, 200},       {50, 100, 100},
        {19999, 10000, 10000}, {20000, 10000, 10000},  // long neighbours: the maximum
        {60000, 10000, 10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.current, BTransitionClip::MaxDurationFor(c.shorter)) << c.shorter;
        EXPECT_EQ(c.legacy, BTransitionClip::LegacyMaxDurationFor(c.shorter)) << c.shorter;
    }
}

TEST(TransitionLimitsTest, PlacementCoversTheCutOrEndsAtIt)
{
    struct Case {
        int64_t duration, prevOut, nextIn;
        bool overlapped;
        int64_t inPoint, length;
    };
    const Case cases[] = {
        {466, 5000, 5000, false, 4767, 466},  // half before and half after the cut
        {467, 5000, 5000, false, 4767, 466},  // an odd duration loses its last millisecond
        {466, 5000, 5020, false, 4767, 486},  // a small gap is bridged
        {466, 5000, 5000, true, 4534, 466},   // overlapped: ends at the cut
    };
    for (const Case& c : cases) {
        const auto place = BTransitionClip::PlaceAtCut(c.duration, c.prevOut, c.nextIn, c.overlapped);
        EXPECT_EQ(c.inPoint, place.inPoint) << c.duration << " " << c.nextIn << " " << c.overlapped;
        EXPECT_EQ(c.length, place.length) << c.duration << " " << c.nextIn << " " << c.overlapped;
    }
}

TEST(TransitionLimitsTest, ClipsJoinWithinOneFrame)
{
    // One rule for the track's placement check and the transition's own
    // validity: a transition placed across a 33 ms gap stays valid.
    EXPECT_TRUE(BTransitionClip::NeighboursJoin(5000, 5000));
    EXPECT_TRUE(BTransitionClip::NeighboursJoin(5000, 5001));
    EXPECT_TRUE(BTransitionClip::NeighboursJoin(5000, 5033));
    EXPECT_TRUE(BTransitionClip::NeighboursJoin(5000, 4980));  // overlapping
    EXPECT_FALSE(BTransitionClip::NeighboursJoin(5000, 5034));
    EXPECT_FALSE(BTransitionClip::NeighboursJoin(5000, 5040));
}

}  // namespace

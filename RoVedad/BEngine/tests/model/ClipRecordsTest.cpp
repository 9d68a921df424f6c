#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "BClipRecords.h"

TEST(ClipRecords, IdsStrictlyIncreaseBelowTwoToThe53)
{
    int64_t previous = BNextClipId();
    for (int i = 0; i < 10000; ++i) {
        const int64_t id = BNextClipId();
        ASSERT_GT(id, previous);
        ASSERT_LT(id, int64_t(1) << 53);
        previous = id;
    }
}

TEST(ClipRecords, IdsFromManyThreadsAreUnique)
{
    std::vector<std::vector<int64_t>> ids(4);
    std::vector<std::thread> threads;
    for (auto& list : ids)
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i)
                list.push_back(BNextClipId());
        });
    for (auto& t : threads)
        t.join();
    std::set<int64_t> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), 4u * 2000u);
}

TEST(ClipRecords, FadesFitIntoTheVisibleDuration)
{
    struct Case {
        int64_t duration;
        int in, out;
        bool changed;
        int wantIn, wantOut;
    };
    const Case cases[] = {
        {1000, 800, 600, true, 500, 500},                                      // at most twice the shorter fade: halves
        {600, 800, 100, true, 500, 100},                                       // the longer fade gives way
        {600, 100, 800, true, 100, 500},   {1000, 200, 300, false, 200, 300},  // fits
        {1000, 500, 500, false, 500, 500},                                     // exactly fits
        {999, 0, 0, false, 0, 0},          {401, 200, 300, true, 200, 201},
        {401, 300, 300, true, 200, 200},  // odd duration truncated
    };
    for (const Case& c : cases) {
        int in = c.in, out = c.out;
        EXPECT_EQ(BFitFades(c.duration, in, out), c.changed) << c.duration << " " << c.in << " " << c.out;
        EXPECT_EQ(in, c.wantIn) << c.duration << " " << c.in << " " << c.out;
        EXPECT_EQ(out, c.wantOut) << c.duration << " " << c.in << " " << c.out;
        EXPECT_LE(in + out, std::max<int64_t>(c.duration, c.in + c.out));
    }
}

TEST(ClipRecords, SpeededMeansCurveOrRateOtherThanOne)
{
    BSpeedInfo s;
    EXPECT_FALSE(s.IsSpeeded());
    s.speedType = 2;
    EXPECT_TRUE(s.IsSpeeded());  // a curve at rate 1.0
    s.speedType = 1;
    s.speedRate = 0.5;
    EXPECT_TRUE(s.IsSpeeded());

    SBMatting m;
    EXPECT_EQ(m.mattingOpen, -1);
    EXPECT_EQ(m.mattingColor, 0xFF00);
}

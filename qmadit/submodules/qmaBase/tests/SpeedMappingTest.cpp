#include <gtest/gtest.h>

#include <thread>

#include "movie/CItemSpeed.h"
#include "qmaCoreApi.h"

namespace {

struct Speed : ::testing::Test {
    CItemSpeed item{nullptr};
    void SetUp() override
    {
        item.itemType = QMA_ITEM_VIDEO;
        item.frameTime = 40000;
        item.fileDur = 10000;
        item.mediaDur = 10000;
        item.mediaEnd = 10000;
    }
    int setSpeed(double s) { return item.SetParam(0x10200, 1, 0, &s); }
};

TEST_F(Speed, ConstantDoubleSpeedHalvesTheMediaAxis)
{
    item.SetMoviePos(3000);
    ASSERT_EQ(0, setSpeed(2.0));
    const auto t = item.Table();
    ASSERT_EQ(250u, t->segments.size());
    for (const auto& s : t->segments)
        ASSERT_EQ(20, s.step);
    EXPECT_EQ(1000, t->segments[25].srcTime);
    EXPECT_EQ(500, t->segments[25].spdTime);
    EXPECT_EQ(1000, item.GetVideoTime(3000 + 500));
    EXPECT_EQ(3500, item.GetMovieTime(1000));
    EXPECT_EQ(500, item.GetSpdTime(1000));
    EXPECT_EQ(4980, item.mediaDur.load());
}

TEST_F(Speed, TripleSpeedCarriesTheRemainder)
{
    ASSERT_EQ(0, setSpeed(3.0));
    const auto& segs = item.Table()->segments;
    const int64_t pattern[] = {13, 13, 14, 13, 13, 14};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pattern[i], segs[i].step) << i;
    int64_t total = 0;
    for (const auto& s : segs)
        total += s.step;
    EXPECT_NEAR(10000 / 3.0, double(total), 2);
}

TEST_F(Speed, NearOneFallsBackAndSameFactorChangesNothing)
{
    setSpeed(1.00005);
    EXPECT_EQ(0, item.speedType.load());
    EXPECT_EQ(1.0, item.speed.load());
    setSpeed(1.002);
    EXPECT_EQ(1, item.speedType.load());

    setSpeed(2.0004);
    const auto before = item.Table();
    setSpeed(2.0);
    EXPECT_EQ(before, item.Table());
    EXPECT_DOUBLE_EQ(2.0004, item.speed.load());

    // Back to normal speed.
    ASSERT_EQ(0, item.SetParam(0x10200, 0, 0, nullptr));
    EXPECT_EQ(40, item.Table()->segments[5].step);
    EXPECT_EQ(200, item.Table()->segments[5].spdTime);
}

TEST_F(Speed, RefusesStepsThatCannotAdvance)
{
    item.frameTime = 500;  // under 1 ms
    EXPECT_EQ(QMA_ERR_FAILED, setSpeed(2.0));
    EXPECT_TRUE(item.Table()->segments.empty());
    item.frameTime = 40000;
    EXPECT_EQ(QMA_ERR_POINTER, setSpeed(0.0));
    EXPECT_EQ(QMA_ERR_POINTER, setSpeed(-2.0));
    EXPECT_TRUE(item.Table()->segments.empty());
}

TEST_F(Speed, ReversalMirrorsTheWindow)
{
    item.mediaPos = 1000;
    item.mediaEnd = 4000;
    char path[] = "/tmp/reversed.mp4";
    ASSERT_EQ(0, item.SetParam(0x10045, 1, 0, path));
    EXPECT_EQ(6000, item.mediaPos.load());
    EXPECT_EQ(9000, item.mediaEnd.load());
    EXPECT_STREQ(path, item.GetSrcFileName());
}

TEST_F(Speed, CurveSlowsFromNormalTowardsFiveTimes)
{
    qmaPoint a{0, 0, 0}, b{1, 0.5f, 1};
    std::vector<qmaPoint*> points{&a, &b};
    ASSERT_EQ(0, item.SetParam(0x10200, 2, 0, &points));
    EXPECT_EQ(3u, points.size());
    const auto& segs = item.Table()->segments;
    EXPECT_EQ(40, segs[1].step);
    EXPECT_LE(segs[segs.size() - 3].step, 10);
    EXPECT_GE(segs[segs.size() - 3].step, 8);
    // The mapping follows the table: movie time to source time and back.
    const int64_t src = item.GetVideoTime(item.GetMoviePos() + segs[100].spdTime);
    EXPECT_EQ(segs[100].srcTime, src);
}

TEST_F(Speed, InAndOutPointsMapThroughTheTable)
{
    setSpeed(2.0);
    EXPECT_EQ(0, item.SetMediaPos(500));  // media 500 is source 1000
    EXPECT_EQ(1000, item.mediaPos.load());
    EXPECT_EQ(500, item.GetMediaPos());
    EXPECT_EQ(QMA_ERR_POINTER, item.SetMediaPos(-1));
    EXPECT_EQ(0, item.SetMediaEnd(1500));
    EXPECT_EQ(3000, item.mediaEnd.load());
    EXPECT_EQ(1000, item.GetMediaDur());
    EXPECT_EQ(QMA_ERR_POINTER, item.SetMediaEnd(400));
}

TEST_F(Speed, LongTablesMapQuickly)
{
    item.fileDur = 3600 * 1000;  // an hour at 25 fps: 90,000 segments
    item.mediaDur = item.fileDur.load();
    item.mediaEnd = item.fileDur.load();
    qmaPoint a{0, 0, 0}, b{1, 0.5f, 1};
    std::vector<qmaPoint*> points{&a, &b};
    ASSERT_EQ(0, item.SetParam(0x10200, 2, 0, &points));
    ASSERT_EQ(90000u, item.Table()->segments.size());
    int64_t sum = 0;
    for (int i = 0; i < 200000; ++i)
        sum += item.GetVideoTime(i * 7) + item.GetSpdTime(i * 13);
    EXPECT_GT(sum, 0);
}

TEST_F(Speed, RebuildsRaceReadersSafely)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            int64_t sink = 0;
            while (!stop.load()) {
                sink += item.GetVideoTime(1234) + item.GetSpdTime(2345) + item.GetMediaPos() + item.GetMediaEnd() +
                        item.GetMovieEnd();
            }
            EXPECT_NE(-12345, sink);
        });
    for (int i = 0; i < 1000; ++i)
        setSpeed(i % 2 ? 2.0 : 0.5);
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(1, item.speedType.load());
}

}  // namespace

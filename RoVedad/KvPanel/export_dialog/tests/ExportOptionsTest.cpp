// The option tables, the make configuration, the estimate and the duration
// texts of the export dialogs.
#include <gtest/gtest.h>

#include "ExportOptions.h"

using namespace exportoptions;

TEST(ExportOptionsTest, FormatDurationJoinsNonZeroParts)
{
    const std::vector<std::pair<qint64, QString>> cases{
        {-1, "00:00"},      {0, "0s"},          {999, "0s"},           {59999, "59s"},
        {60000, "1min"},    {65000, "1min5s"},  {3600000, "1h"},       {3605000, "1h5s"},
        {3660000, "1h1min"}, {3725000, "1h2min5s"}, {7200000, "2h"},    {90000000, "25h"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDuration(c.first), c.second) << c.first;
}

TEST(ExportOptionsTest, EstimateOfAMinuteAndItsClockText)
{
    // 60 s at 1080P, 30fps, middle: 19.44 s with H.264, x1.45 with HEVC.
    EXPECT_EQ(EstimateSeconds(60000, 2, 2, 1, 0), 19);
    EXPECT_EQ(EstimateSeconds(60000, 2, 2, 1, 1), 28);
    EXPECT_EQ(EstimateSeconds(0, 4, 4, 2, 1), 0);
    EXPECT_EQ(ClockText(19), "00:00:19");
    EXPECT_EQ(ClockText(0), "00:00:00");
    EXPECT_EQ(ClockText(3723), "01:02:03");
    // A day or more still reads as hours, not as an empty text.
    EXPECT_EQ(ClockText(25 * 3600 + 61), "25:01:01");
}

TEST(ExportOptionsTest, MakeConfigFollowsTheTimelineShape)
{
    struct Case {
        float ratio;
        int resolution;
        int width, height;
    };
    const Case cases[] = {{16.0f / 9.0f, 2, 1920, 1080}, {9.0f / 16.0f, 2, 1080, 1920}, {1.0f, 2, 1080, 1080},
                          {4.0f / 3.0f, 1, 960, 720},    {3.0f / 4.0f, 1, 720, 960},    {16.0f / 9.0f, 1, 1280, 720}};
    for (const Case& c : cases) {
        SReleaseTexportParams job;
        job.resolutionIndex = c.resolution;
        job.frameRateIndex = 1;
        job.bitRateIndex = 2;
        job.encodeIndex = 1;
        const qma::QmMakeConfig config = MakeConfigFor(job, c.ratio);
        EXPECT_EQ(config.width, c.width) << c.ratio;
        EXPECT_EQ(config.height, c.height) << c.ratio;
        EXPECT_EQ(config.fpsNum, 25);
        EXPECT_EQ(config.fpsDen, 1);
        EXPECT_EQ(config.quality, 80);
        EXPECT_EQ(config.codec, 1);
    }
}

TEST(ExportOptionsTest, PartFileLiesBesideTheTarget)
{
    EXPECT_EQ(PartPathOf("/a/b/t1.mov"), "/a/b/t1.kivo-part.mov");
    EXPECT_EQ(PartPathOf("/a/b.c/my.clip.mp4"), "/a/b.c/my.clip.kivo-part.mp4");
}

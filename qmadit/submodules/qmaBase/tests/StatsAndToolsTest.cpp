#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "TestUtil.h"
#include "tools/CMediaMngTools.h"
#include "tools/StatsRecorder.h"

TEST(StatsRecorder, LapAcrossSecondBoundary)
{
    struct timeval start = {1, 900000}, stop = {2, 100000};
    EXPECT_FLOAT_EQ(qmaLapMilliseconds(start, stop), 200.0f);
}

TEST(StatsRecorder, Summaries)
{
    StatsRecorder rec(StatsRecorder::CPU);
    rec.addLap(400.0f);
    rec.addLap(100.0f);
    rec.addLap(500.0f);
    rec.registerSize(1073741824ULL);
    EXPECT_FLOAT_EQ(rec.maxExecTime(), 500.0f);
    EXPECT_FLOAT_EQ(rec.minExecTime(), 100.0f);
    EXPECT_NEAR(rec.avgExecTime(), 333.333f, 1e-3);
    EXPECT_FLOAT_EQ(rec.fps(), 3.0f);
    EXPECT_NEAR(rec.throughput(), 1.0f, 1e-5);  // 1 GiB over one second

    StatsRecorder timed(StatsRecorder::CPU);
    timed.startRecord();
    usleep(20000);
    timed.stopRecord();
    EXPECT_TRUE(timed.isRecording());
    ASSERT_EQ(timed.lapCount(), 1u);
    EXPECT_GE(timed.maxExecTime(), 19.0f);

    StatsRecorder none(static_cast<StatsRecorder::Device>(1));
    none.startRecord();
    none.stopRecord();
    EXPECT_EQ(none.lapCount(), 0u) << "a device without stop watch records nothing";
    EXPECT_FLOAT_EQ(none.maxExecTime(), 0.0f);
}

TEST(MediaMngTools, LinkPath)
{
    struct {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/a/", "/b", "/a/b"}, {"/a", "b", "/a/b"},  {"/a", "b/", "/a/b"}, {"", "x", "x"},
        {"/a/", "b", "/a/b"},  {"/a", "/b", "/a/b"}, {"/a/", "", "/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMediaMngTools::linkPath(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
}

TEST(MediaMngTools, ListDirAndExistence)
{
    TempDir dir;
    std::ofstream(dir / "one.png") << "1";
    std::ofstream(dir / "two.json") << "2";
    mkdir((dir / "sub").c_str(), 0755);
    std::vector<std::string> files = CMediaMngTools::ListDir(dir.path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{dir / "one.png", dir / "two.json"}));
    EXPECT_TRUE(CMediaMngTools::ListDir(dir / "missing").empty());

    EXPECT_TRUE(CMediaMngTools::IsDir(dir / "one.png")) << "existence only";
    EXPECT_TRUE(CMediaMngTools::IsFileExit(dir / "sub"));
    EXPECT_FALSE(CMediaMngTools::IsFileExit(dir / "missing"));

    std::string zip = dir / "a.zip";
    runCommand("cd '" + dir.path() + "' && printf 'PK\\003\\004' > a.zip");
    EXPECT_FALSE(CMediaMngTools::IsZip(zip));
    EXPECT_FALSE(CMediaMngTools::CreateDir(dir / "new", true));
    EXPECT_FALSE(CMediaMngTools::IsFileExit(dir / "new"));
}

TEST(MediaMngTools, NameBasedIdentifier)
{
    std::string a = CMediaMngTools::GetUUID("sticker/heart");
    // Python's uuid.uuid5 with the same namespace gives this text.
    EXPECT_EQ(a, "df0e04f6-b900-5411-a72c-e3f66fad56d2");
    EXPECT_EQ(a, CMediaMngTools::GetUUID("sticker/heart"));
    EXPECT_NE(a, CMediaMngTools::GetUUID("sticker/star"));
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(a[14], '5') << "version 5 (SHA-1, name based)";
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef-"), std::string::npos);
    EXPECT_EQ(CMediaMngTools::GetUUID(""), "");
}

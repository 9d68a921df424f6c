// bin/qmaHost runs edit scripts against the engine library it loads.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestUtil.h"

namespace {
std::string host(const std::string& args, int* status, const std::string& env = "")
{
    return runCommand(env + " '" QMA_HOST_PATH "' " + args + " 2>&1", status);
}
bool has(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }
}  // namespace

TEST(MovieHost, RunsAScriptFromAFile)
{
    TempDir dir;
    std::ofstream(dir / "edit.txt") << "# tracks and settings\n"
                                       "track 3\ntrack 1\ntrack 3\n"
                                       "set 1 1081\nget 1\nset 3 30 1000000\nget 3\n"
                                       "tracks\nrend 0\naudio 0\nsetpos 250\npos\ndur\n"
                                       "removetrack 3\ntracks\n";
    int status = -1;
    const std::string out = host("--script '" + (dir / "edit.txt") + "'", &status);
    EXPECT_EQ(status, 0) << out;
    for (const char* line :
         {"create rc=0x0 version=0x10000000 words=33", "get 1 rc=0x0 int=1080 ll=0",
          "get 3 rc=0x0 int=33333 ll=1000000", "tracks 2", "track[0] number=1 items=0", "track[1] number=3 items=0",
          "rend ready", "audio rc=0x0 rate=44100 channels=2 peak=0.0000", "setpos 250", "pos 250", "dur 0",
          "removetrack 3 rc=0x0", "tracks 1", "destroy rc=0x0"})
        EXPECT_TRUE(has(out, line)) << "missing: " << line << "\n" << out;
}

TEST(MovieHost, OldContextIsRefusedWithAZeroTable)
{
    int status = -1;
    const std::string out = host("--eager-gl --gl 3.0 'tracks'", &status, "MESA_GL_VERSION_OVERRIDE=3.0");
    if (out.find("no OpenGL 3.0 context") != std::string::npos)
        GTEST_SKIP() << out;
    EXPECT_TRUE(has(out, "create rc=0x8010000b version=0x0 words=0")) << out;
    EXPECT_NE(status, 0);
}

// The host makes its context when the engine first draws: an export whose
// frames all go straight to the encoder never loads the GL driver.
TEST(MovieHost, ContextIsMadeOnlyWhenTheEngineFirstDraws)
{
    TempDir dir;
    const std::string src = dir / "src.mp4";
    runCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=10:duration=1 -c:v libx264 -pix_fmt "
               "yuv420p '" +
               src + "'");
    const std::string edit = "set 12 320 240; set 3 10 1000000; track 1; add 1 1 0 " + src + "; ";
    const std::string out = dir / "out.mp4", png = dir / "f.png";
    int status = -1;
    std::string log = host("'" + edit + "make " + out + "'", &status);
    EXPECT_NE(log.find("finished=1 failed=0"), std::string::npos) << log;
    EXPECT_EQ(log.find("\ngl "), std::string::npos) << "no context for straight frames\n" << log;

    log = host("'" + edit + "frame 500 " + png + " 32 24; frame 600 " + png + " 32 24'", &status);
    EXPECT_TRUE(has(log, "frame 600 written")) << log;
    EXPECT_NE(log.find("\ngl "), std::string::npos) << log;
    EXPECT_EQ(log.find("\ngl "), log.rfind("\ngl ")) << "made once\n" << log;
    EXPECT_LT(log.find("\ngl "), log.find("frame 500 written")) << log;

    // Too old a context, made late, fails the drawing instead of the engine.
    log = host("--gl 3.0 '" + edit + "frame 500 " + png + " 32 24'", &status, "MESA_GL_VERSION_OVERRIDE=3.0");
    if (log.find("no OpenGL 3.0 context") != std::string::npos)
        GTEST_SKIP() << log;
    EXPECT_TRUE(has(log, "create rc=0x0 version=0x10000000 words=33")) << log;
    EXPECT_TRUE(has(log, "frame 500 failed rc=0x8010000b")) << log;
}

TEST(MovieHost, BadScriptsAreReported)
{
    int status = -1;
    std::string out = host("'track 1; jump 3'", &status);
    EXPECT_NE(out.find("bad command: jump"), std::string::npos) << out;
    EXPECT_EQ(WEXITSTATUS(status), 3);
    out = host("--script /nonexistent/edit.txt", &status);
    EXPECT_NE(out.find("cannot read script"), std::string::npos) << out;
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(MovieHost, FrameOfAnEmptyMovieIsTheCanvasColour)
{
    TempDir dir;
    const std::string png = dir / "frame.png";
    int status = -1;
    // Canvas colour 0xFF8000 travels in the 64-bit argument.
    const std::string out = host("'set 17 0 16744448; track 0; frame 0 " + png + " 64 36'", &status);
    ASSERT_TRUE(has(out, "frame 0 written")) << out;
    const std::string raw =
        runCommand("ffmpeg -v error -i '" + png + "' -f rawvideo -pix_fmt rgb24 - | od -An -tx1 -v | tr -s ' \\n' ' '");
    std::string expected;
    for (int i = 0; i < 64 * 36; ++i)
        expected += " ff 80 00";
    EXPECT_EQ(raw.substr(0, raw.find_last_not_of(' ') + 1), expected) << "every pixel orange";
}

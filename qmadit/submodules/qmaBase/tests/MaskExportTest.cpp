// Masks, colour cutout and chroma key in exports made by the engine's host
// program, decoded with ffmpeg and compared with ffmpeg's own crop, pad,
// drawbox, geq, colorkey and overlay of the same sources. Frames are
// compared in YUV 4:2:0, where the engine's export and ffmpeg's filters
// round-trip the sources alike.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "MediaTestUtil.h"

using namespace mediatest;

namespace {

// Runs the host on a script; returns its output.
std::string host(const std::string& script)
{
    const std::string file = TempDir() + "/mask-script.txt";
    std::ofstream(file) << script;
    return CommandOutput("'" QMA_HOST_PATH "' --script '" + file + "' 2>/dev/null");
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string clip(const std::string& name, const std::string& source, int w, int h, double seconds)
{
    char args[512];
    std::snprintf(
        args, sizeof(args),
        "-f lavfi -i %s%ssize=%dx%d:rate=25:duration=%g -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p",
        source.c_str(), source.find('=') == std::string::npos ? "=" : ":", w, h, seconds);
    return Make(name, args);
}

// The frame at `seconds` of a file, as 4:2:0 bytes.
std::vector<uint8_t> frameOf(const std::string& file, double seconds)
{
    return FfmpegRaw("-ss " + std::to_string(seconds) + " -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt yuv420p");
}

// ffmpeg's picture of inputs through a filter graph, at `seconds`.
std::vector<uint8_t> reference(const std::string& inputs, const std::string& graph, double seconds)
{
    return FfmpegRaw(inputs + " -filter_complex '" + graph + ",format=yuv420p' -ss " + std::to_string(seconds) +
                     " -frames:v 1 -f rawvideo -pix_fmt yuv420p");
}

// PSNR of two 4:2:0 pictures over all three planes.
double psnr420(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h)
{
    const size_t n = size_t(w) * h * 3 / 2;
    if (a.size() < n || b.size() < n)
        return 0;
    return Psnr(a.data(), w, b.data(), w, w, h * 3 / 2);
}

// PSNR of the luma outside a band of `band` pixels around the rectangle
// [0, bx) x [0, by).
double lumaPsnrOutsideBand(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h, int bx, int by,
                           int band)
{
    if (a.size() < size_t(w) * h || b.size() < size_t(w) * h)
        return 0;
    double se = 0;
    size_t n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool nearX = std::abs(x - bx) < band && y < by + band;
            const bool nearY = std::abs(y - by) < band && x < bx + band;
            if (nearX || nearY)
                continue;
            const double d = double(a[size_t(y) * w + x]) - double(b[size_t(y) * w + x]);
            se += d * d;
            ++n;
        }
    return se == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

const char* kMovie1080 = "set 12 1920 1080\nset 3 25 1000000\n";

}  // namespace

TEST(MaskExport, GeometricMasksMatchFfmpegReferences)
{
    const std::string src = clip("mask-src-1080.mp4", "testsrc2", 1920, 1080, 1);
    const std::string white = clip("mask-white-1080.mp4", "color=white", 1920, 1080, 1);
    ASSERT_FALSE(src.empty() || white.empty());
    const std::string dir = TempDir();
    const std::string out = host(std::string(kMovie1080) + "track 0\nadd 0 1 0 " + src +
                                 "\nset item 0 0x10075 110 0 pts=0.25:0.25,0.75:0.25,0.75:0.75,0.25:0.75\n"
                                 "make " +
                                 dir +
                                 "/poly.mp4\n"
                                 "set item 0 0x10077 1\nmake " +
                                 dir +
                                 "/reversed.mp4\n"
                                 "set item 0 0x10075 110 0 pts=0.5:0.5,1:0,1:1\nmake " +
                                 dir +
                                 "/edge.mp4\n"
                                 "del 0\nadd 0 1 0 " +
                                 white +
                                 "\nset item 1 0x10075 3\n"
                                 "set item 1 0x10038 100 f=0.5,0.5\nmake " +
                                 dir + "/rect.mp4\n");
    ASSERT_EQ(countOf(out, "finished=1 failed=0"), 4) << out;
    EXPECT_EQ(countOf(out, "set item 0 0x10075 rc=0x0"), 2) << out;

    const std::string in = "-i '" + src + "'";
    const double t = 0.48;
    EXPECT_GT(psnr420(frameOf(dir + "/poly.mp4", t), reference(in, "[0]crop=960:540:480:270,pad=1920:1080:480:270", t),
                      1920, 1080),
              32.0)
        << "a square polygon keeps only [480, 1440) x [270, 810)";
    EXPECT_GT(psnr420(frameOf(dir + "/reversed.mp4", t),
                      reference(in, "[0]drawbox=x=480:y=270:w=960:h=540:color=black:t=fill", t), 1920, 1080),
              32.0)
        << "reversed: the complement";
    // A triangle with two corners on the right border (x = 1.0).
    EXPECT_GT(psnr420(frameOf(dir + "/edge.mp4", t),
                      reference(in,
                                "[0]format=gbrp,geq=g=if(gte(X\\,W/2+W/2*abs(Y-H/2)/(H/2))\\,g(X\\,Y)\\,0):"
                                "b=if(gte(X\\,W/2+W/2*abs(Y-H/2)/(H/2))\\,b(X\\,Y)\\,0):"
                                "r=if(gte(X\\,W/2+W/2*abs(Y-H/2)/(H/2))\\,r(X\\,Y)\\,0)",
                                t),
                      1920, 1080),
              30.0)
        << "triangle reaching the right border";

    // A rectangle at scale 0.5 on white: the centred 960 x 540 box.
    const std::vector<uint8_t> rect = frameOf(dir + "/rect.mp4", t);
    ASSERT_GE(rect.size(), size_t(1920 * 1080));
    size_t lit = 0;
    for (size_t i = 0; i < size_t(1920 * 1080); ++i)
        lit += rect[i] > 128;
    EXPECT_NEAR(double(lit) / (1920.0 * 1080.0), 0.25, 0.01);
    EXPECT_GT(rect[size_t(540) * 1920 + 960], 230) << "centre";
    EXPECT_LT(rect[size_t(540) * 1920 + 400], 40) << "left of the box";
    EXPECT_LT(rect[size_t(200) * 1920 + 960], 40) << "above the box";
}

TEST(MaskExport, SplitClipKeepsItsPolygonMask)
{
    // Two exports of the same movie differ by the encoder's own noise (about
    // 41 dB), so the split is compared picture for picture as the engine
    // renders it, around the cut and across both parts; its export still
    // shows the mask after the cut.
    const std::string src = clip("mask-src-720-3s.mp4", "testsrc2", 1280, 720, 3);
    ASSERT_FALSE(src.empty());
    const std::string dir = TempDir();
    const std::string movie = "set 12 1280 720\nset 3 25 1000000\ntrack 0\nadd 0 1 0 " + src +
                              "\nset item 0 0x10075 110 0 pts=0.1:0.1,0.9:0.3,0.6:0.9,0.2:0.7\n";
    const int times[] = {0, 520, 1000, 1480, 1960, 2000, 2040, 2480, 2960};
    std::string wholeFrames, splitFrames;
    for (int t : times) {
        wholeFrames += "frame " + std::to_string(t) + " " + dir + "/whole-" + std::to_string(t) + ".png 1280 720\n";
        splitFrames += "frame " + std::to_string(t) + " " + dir + "/split-" + std::to_string(t) + ".png 1280 720\n";
    }
    const std::string whole = host(movie + wholeFrames);
    const std::string split = host(movie + "cut 0 2000\n" + splitFrames);
    // (A fresh host: an export after frames were shown past a cut waits on the
    // track decoder, which is not this test's business.)
    const std::string made = host(movie + "cut 0 2000\nmake " + dir + "/split.mp4\n");
    ASSERT_NE(split.find("cut rc=0x0 item 1"), std::string::npos) << split;
    ASSERT_NE(made.find("finished=1 failed=0"), std::string::npos) << made;
    ASSERT_EQ(countOf(whole, " written"), 9) << whole;
    ASSERT_EQ(countOf(split, " written"), 9) << split;
    const size_t bytes = size_t(1280) * 720 * 3;
    for (int t : times) {
        const std::string name = std::to_string(t) + ".png";
        const auto a = FfmpegRaw("-i '" + dir + "/whole-" + name + "' -f rawvideo -pix_fmt rgb24");
        const auto b = FfmpegRaw("-i '" + dir + "/split-" + name + "' -f rawvideo -pix_fmt rgb24");
        ASSERT_EQ(a.size(), bytes);
        ASSERT_EQ(b.size(), bytes);
        EXPECT_GT(Psnr(a.data(), 1280 * 3, b.data(), 1280 * 3, 1280 * 3, 720), 50.0) << "at " << t << " ms";
    }
    // The right part of the export still carries the mask: a corner outside
    // the polygon is black.
    const std::vector<uint8_t> late = frameOf(dir + "/split.mp4", 2.48);
    ASSERT_GE(late.size(), size_t(1280 * 720));
    EXPECT_LT(late[size_t(700) * 1280 + 20], 30);
    EXPECT_GT(late[size_t(360) * 1280 + 640], 30) << "the centre inside it is not";
}

TEST(MaskExport, FeatherIsASmoothRampOfTheExpectedWidth)
{
    const std::string white = clip("mask-white-1080.mp4", "color=white", 1920, 1080, 1);
    ASSERT_FALSE(white.empty());
    const std::string file = TempDir() + "/feather.mp4";
    const std::string out = host(std::string(kMovie1080) + "track 0\nadd 0 1 0 " + white +
                                 "\nset item 0 0x10075 3\nset item 0 0x10038 100 f=0.5,0.5\n"
                                 "set item 0 0x10076 50\nmake " +
                                 file + "\n");
    ASSERT_NE(out.find("finished=1 failed=0"), std::string::npos) << out;
    const std::vector<uint8_t> f = frameOf(file, 0.48);
    ASSERT_GE(f.size(), size_t(1920 * 1080));
    const uint8_t* row = &f[size_t(540) * 1920];
    // From the left border to the centre the luma only rises (codec noise of
    // a few levels aside), from black to full white.
    int x10 = -1, x90 = -1, lo = row[16], hi = row[960];
    for (int x = 1; x <= 960; ++x)
        EXPECT_GE(int(row[x]) + 3, int(row[x - 1])) << x;
    for (int x = 0; x <= 960; ++x) {
        const double level = double(row[x] - lo) / double(hi - lo);
        if (x10 < 0 && level >= 0.1)
            x10 = x;
        if (x90 < 0 && level >= 0.9)
            x90 = x;
    }
    EXPECT_GT(hi, 230) << "the inside stays white";
    EXPECT_LT(lo, 30);
    // Radius 50 x 1080 / 800 = 67 pixels.
    EXPECT_GE(x90 - x10, 33);
    EXPECT_LE(x90 - x10, 134);
}

TEST(MaskExport, ChromaKeyMatchesColorkeyOverlay)
{
    const int w = 640, h = 360;
    const std::string under = clip("key-under.mp4", "testsrc2", w, h, 2);
    const std::string green =
        Make("key-green.mp4", "-f lavfi -i color=0x00FF00:size=640x360:rate=25:duration=2,"
                              "drawbox=x=240:y=120:w=160:h=120:color=red:t=fill -c:v libx264 -preset ultrafast -qp 0 "
                              "-pix_fmt yuv420p");
    ASSERT_FALSE(under.empty() || green.empty());
    const std::string dir = TempDir();
    // Track 1 lies over track 2.
    const std::string out = host("set 12 640 360\nset 3 25 1000000\ntrack 1\ntrack 2\nadd 2 1 0 " + under +
                                 "\nadd 1 1 0 " + green + "\nmake " + dir +
                                 "/plain.mp4\n"
                                 "set item 1 0x10700 1\nset item 1 0x10701 0 0x00FF00\nset item 1 0x10702 0 0 f=0.5\n"
                                 "set item 1 0x10703 0 0 f=0.5\nset item 1 0x10704 0 0 f=0\nmake " +
                                 dir +
                                 "/keyed.mp4\n"
                                 "set item 1 0x10702 0 0 f=0\nmake " +
                                 dir + "/zero.mp4\nget item 1 0x10700\n");
    ASSERT_EQ(countOf(out, "finished=1 failed=0"), 3) << out;
    EXPECT_NE(out.find("set item 1 0x10700 rc=0x0"), std::string::npos) << out;
    EXPECT_NE(out.find("get item 1 0x10700 rc=0x0 int=1"), std::string::npos) << out;
    EXPECT_GT(
        psnr420(frameOf(dir + "/keyed.mp4", 1),
                reference("-i '" + under + "' -i '" + green + "'", "[1]colorkey=0x00FF00:0.3[k];[0][k]overlay", 1), w,
                h),
        30.0);
    EXPECT_GT(psnr420(frameOf(dir + "/zero.mp4", 1), frameOf(dir + "/plain.mp4", 1), w, h), 45.0)
        << "tolerance 0 keys nothing";
}

TEST(MaskExport, CutoutAndVideoMaskMatchColorkeyOverlay)
{
    const int w = 640, h = 360;
    const std::string under = clip("key-under.mp4", "testsrc2", w, h, 2);
    const std::string quad =
        Make("cutout-quad.mp4", "-f lavfi -i color=red:size=640x360:rate=25:duration=2,"
                                "drawbox=x=0:y=0:w=320:h=180:color=blue:t=fill -c:v libx264 -preset ultrafast -qp 0 "
                                "-pix_fmt yuv420p");
    ASSERT_FALSE(under.empty() || quad.empty());
    const std::string dir = TempDir();
    const std::string movie =
        "set 12 640 360\nset 3 25 1000000\ntrack 1\ntrack 2\nadd 2 1 0 " + under + "\nadd 1 1 0 " + quad + "\n";
    // Key colour blue as 0x00BBGGRR; the cutout widens the window by half the
    // tolerance, the video mask by all of it.
    const std::string out = host(movie + "set item 1 0x10079 0x00FF0000\nset item 1 0x1007A 40\nmake " + dir +
                                 "/edge0.mp4\n" + "set item 1 0x1007B 8\nmake " + dir + "/edge8.mp4\n");
    const std::string masked = host(movie +
                                    "set item 1 0x10075 1000\nset item 1 0x10079 0x00FF0000 100\n"
                                    "set item 1 0x1007A 20 100\nmake " +
                                    dir + "/videomask.mp4\n");
    ASSERT_EQ(countOf(out, "finished=1 failed=0"), 2) << out;
    ASSERT_NE(masked.find("finished=1 failed=0"), std::string::npos) << masked;
    EXPECT_NE(masked.find("set item 1 0x10075 rc=0x0"), std::string::npos) << masked;
    const std::vector<uint8_t> ref =
        reference("-i '" + under + "' -i '" + quad + "'", "[1]colorkey=0x0000FF:0.2[k];[0][k]overlay", 1);
    for (const char* name : {"edge0", "edge8", "videomask"})
        EXPECT_GT(lumaPsnrOutsideBand(frameOf(dir + "/" + name + ".mp4", 1), ref, w, h, 320, 180, 6), 30.0) << name;
}

// Exports through the engine's host program, checked with ffprobe and
// ffmpeg against the source.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MediaTestUtil.h"

using namespace mediatest;

namespace {

std::string Run(const std::string& cmd) { return CommandOutput(cmd); }

std::string Probe(const std::string& path, const std::string& what)
{
    return Run("ffprobe -v error " + what + " -of default=nw=1:nk=1 '" + path + "' 2>&1");
}

// Runs the host with a script; prefix runs before it in the same shell. A
// host still running after limitSec seconds (when given) is stopped.
// Returns what it printed.
std::string HostRun(const std::string& script, const std::string& prefix = "", int limitSec = 0)
{
    std::string file = TempDir() + "/script.txt";
    std::ofstream(file) << script;
    const std::string limit = limitSec > 0 ? "timeout " + std::to_string(limitSec) + " " : "";
    return Run("bash -c \"" + prefix + " exec " + limit + "'" QMA_HOST_PATH "' --script '" + file + "'\" 2>/dev/null");
}

// The "make ..." line of a host run.
std::string HostMake(const std::string& script, const std::string& prefix = "", int limitSec = 0)
{
    std::string out = HostRun(script, prefix, limitSec);
    size_t at = out.find("make rc=");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
}

size_t AtomOffset(const std::string& path, const char* atom)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return data.find(atom);
}

// PSNR of a against b: the average and the worst frame.
void Psnr(const std::string& a, const std::string& b, double* avg, double* worst)
{
    std::string out = Run("ffmpeg -nostdin -i '" + a + "' -i '" + b + "' -lavfi '[0:v][1:v]psnr' -f null - 2>&1");
    size_t at = out.find(" average:"), mn = out.find(" min:");
    *avg = at == std::string::npos ? 0 : atof(out.c_str() + at + 9);
    *worst = mn == std::string::npos ? 0 : atof(out.c_str() + mn + 5);
}

}  // namespace

TEST(Export, EveryFrameOnceAtTheMoviesRate)
{
    // 25 fps and 29.97 fps movies: every frame once, labelled with the true
    // rate, the index in front, sound and picture on one clock, and each
    // frame close to the source frame (a dropped or doubled frame of the
    // moving test picture would fail the minimum).
    struct {
        const char *rate, *param, *fps, *frames;
    } cases[] = {{"25", "25 1000000", "25/1", "50"}, {"30000/1001", "30000 1001000000", "30000/1001", "60"}};
    for (auto& c : cases) {
        std::string src =
            Make(std::string("exp") + (c.rate[0] == '2' ? "25" : "2997") + ".mp4",
                 std::string("-f lavfi -i testsrc2=size=320x240:rate=") + c.rate + ",trim=end_frame=" + c.frames +
                     " -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p");
        ASSERT_FALSE(src.empty());
        std::string out = TempDir() + "/export.mp4";
        std::string line = HostMake(std::string("set 12 320 240\nset 3 ") + c.param +
                                    "\nset 4 100\ntrack 0\nadd 0 1 0 " + src + "\nmake " + out + "\n");
        EXPECT_NE(std::string::npos, line.find("rc=0x0 step=0x0")) << line;
        EXPECT_NE(std::string::npos, line.find("rising=1 finished=1 failed=0")) << line;
        EXPECT_EQ(std::string(c.frames) + "\n",
                  Probe(out, "-select_streams v -count_frames -show_entries stream=nb_read_frames"))
            << c.rate;
        EXPECT_EQ(std::string(c.fps) + "\n", Probe(out, "-select_streams v -show_entries stream=avg_frame_rate"));
        EXPECT_EQ("h264\n", Probe(out, "-select_streams v -show_entries stream=codec_name"));
        EXPECT_LT(AtomOffset(out, "moov"), AtomOffset(out, "mdat"));
        // Audio covers the movie (the encoder was drained) and starts with the picture.
        double vdur = atof(Probe(out, "-select_streams v -show_entries stream=duration").c_str());
        double adur = atof(Probe(out, "-select_streams a -show_entries stream=duration").c_str());
        double astart = atof(Probe(out, "-select_streams a -show_entries stream=start_time").c_str());
        EXPECT_GE(adur, vdur - 0.03) << c.rate;
        EXPECT_NEAR(0.0, astart, 0.025);
        // At this small size the bit rate is low; a frame off by one in the
        // moving picture would fall far below the worst bound.
        double avg = 0, worst = 0;
        Psnr(out, src, &avg, &worst);
        EXPECT_GE(avg, 28.0) << c.rate;
        EXPECT_GE(worst, 20.0) << c.rate;
    }
}

// PSNR of each frame of out against the frame of src with the same index
// (after the filters a and b): the luma's (key "psnr_y:") or the average of
// the planes' ("psnr_avg:").
std::vector<double> FramePsnrs(const std::string& out, const std::string& src, const std::string& a = "",
                               const std::string& b = "", const char* key = "psnr_y:")
{
    static int n = 0;
    std::string file = TempDir() + "/psnr" + std::to_string(++n) + ".txt";
    // Both sides on one time base, frame i at time i, whatever the files' own.
    Run("ffmpeg -nostdin -v error -i '" + out + "' -i '" + src + "' -lavfi '[0:v]" + a +
        "settb=AVTB,setpts=N[a];[1:v]" + b + "settb=AVTB,setpts=N[b];[a][b]psnr=stats_file=" + file +
        "' -f null - 2>&1");
    std::vector<double> v;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find(key);
        if (at != std::string::npos)
            v.push_back(atof(line.c_str() + at + strlen(key)));
    }
    return v;
}

// Output frames that look more like the source frame before or after their
// own than like it (a doubled frame shifts the ones after it by one).
int MisplacedFrames(const std::string& out, const std::string& src)
{
    auto stats = [&](const std::string& a, const std::string& b, const std::string&) {
        return FramePsnrs(out, src, a, b);
    };
    const std::vector<double> same = stats("", "", "same.txt");
    const std::vector<double> later = stats("", "trim=start_frame=1,", "later.txt");      // out i vs src i+1
    const std::vector<double> earlier = stats("trim=start_frame=1,", "", "earlier.txt");  // out i+1 vs src i
    int misplaced = 0;
    for (size_t i = 0; i < same.size(); ++i) {
        double best = i < later.size() ? later[i] : 0;
        if (i > 0 && i - 1 < earlier.size())
            best = std::max(best, earlier[i - 1]);
        if (best > same[i])
            ++misplaced;
    }
    return same.empty() ? -1 : misplaced;
}

TEST(Export, NtscSourceWithBFramesKeepsEveryFrameInItsPlace)
{
    std::string src = Make("ntsc-bf.mp4", "-f lavfi -i testsrc2=size=320x240:rate=30000/1001,trim=end_frame=60 -c:v "
                                          "libx264 -preset fast -bf 3 -crf 8 -pix_fmt yuv420p");
    ASSERT_FALSE(src.empty());
    std::string out = TempDir() + "/ntsc-bf.mp4";
    std::string line = HostMake("set 12 320 240\nset 3 30000 1001000000\nset 4 100\ntrack 0\nadd 0 1 0 " + src +
                                "\nmake " + out + "\n");
    EXPECT_NE(std::string::npos, line.find("finished=1 failed=0")) << line;
    EXPECT_EQ("60\n", Probe(out, "-select_streams v -count_frames -show_entries stream=nb_read_frames"));
    EXPECT_EQ(0, MisplacedFrames(out, src));
}

TEST(Export, HevcWithHardwareOffIsHevc)
{
    std::string src = Make("exp25.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25,trim=end_frame=50 -c:v libx264 "
                                        "-preset ultrafast -qp 0 -pix_fmt yuv420p");
    std::string out = TempDir() + "/hevc.mp4";
    std::string line = HostMake("set 12 320 240\nset 3 25 1000000\nset 14 1\nset 19 0\ntrack 0\nadd 0 1 0 " + src +
                                "\nmake " + out + "\n");
    EXPECT_NE(std::string::npos, line.find("finished=1")) << line;
    EXPECT_EQ("hevc\n", Probe(out, "-select_streams v -show_entries stream=codec_name"));
    EXPECT_EQ("hvc1\n", Probe(out, "-select_streams v -show_entries stream=codec_tag_string"));
}

TEST(Export, FailedWritesFailTheExportAndLeaveNoFile)
{
    std::string src = Make("exp25.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25,trim=end_frame=50 -c:v libx264 "
                                        "-preset ultrafast -qp 0 -pix_fmt yuv420p");
    const std::string movie = "set 12 320 240\nset 3 25 1000000\nset 4 100\ntrack 0\nadd 0 1 0 " + src + "\n";
    // The disk fills up midway (an 8 kB file-size limit on the host, which
    // keeps running: the write fails instead of the signal ending it). An
    // earlier export at the target keeps its bytes and nothing else is left.
    const std::string dir = TempDir() + "/full";
    mkdir(dir.c_str(), 0700);
    std::string out = dir + "/full.mp4";
    std::ofstream(out) << "earlier export";
    std::string line = HostMake(movie + "make " + out + "\n", "ulimit -f 8;");
    EXPECT_NE(std::string::npos, line.find("finished=0 failed=1 failvalue=0x80100001")) << line;
    std::ifstream kept(out);
    EXPECT_EQ("earlier export", std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()));
    EXPECT_EQ("full.mp4\n", CommandOutput("ls -A '" + dir + "'"));
    // A device that takes nothing: the export does not start.
    line = HostMake(movie + "make /dev/full\n");
    EXPECT_NE(std::string::npos, line.find("make rc=0x80100001")) << line;
    EXPECT_NE(std::string::npos, line.find("finished=0 failed=0")) << line;
}

TEST(Export, EmptyMovieHasNothingToExport)
{
    std::string out = TempDir() + "/empty.mp4";
    std::string line = HostMake("set 12 320 240\nmake " + out + "\n");
    EXPECT_NE(std::string::npos, line.find("step=0x84000104")) << line;
}

namespace {
// RMS level (dB) of the sound of path between from and to seconds.
double RmsDb(const std::string& path, double from, double to)
{
    std::string out =
        Run("ffmpeg -nostdin -i '" + path + "' -af atrim=" + std::to_string(from) + ":" + std::to_string(to) +
            ",astats=measure_overall=RMS_level:measure_perchannel=none -f null - 2>&1");
    size_t at = out.find("RMS level dB:");
    return at == std::string::npos ? -999 : atof(out.c_str() + at + 13);
}
}  // namespace

TEST(Export, ClipSoundKeepsItsLevelAndTimingToTheLastMilliseconds)
{
    // A 1 kHz tone for the first half second of a one-second clip, then silence:
    // the export must carry the tone at the source's level, keep its tail
    // (the encoder drained) and end it on time, for stereo and mono movies
    // (a mono movie is written with the same sound on both sides).
    std::string video = Make(
        "exp1s.mp4",
        "-f lavfi -i testsrc2=size=320x240:rate=25,trim=end_frame=25 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    std::string tone =
        Make("tone05s.wav",
             "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=0.5 -af apad=whole_dur=1 -c:a pcm_s16le");
    ASSERT_FALSE(video.empty());
    ASSERT_FALSE(tone.empty());
    const double source = RmsDb(tone, 0.05, 0.45);
    struct {
        int channels;
        double level;  // the mono tone reaches both stereo sides 3 dB down
    } cases[] = {{2, source - 3.01}, {1, source - 3.01}};
    for (auto& c : cases) {
        std::string out = TempDir() + "/sound" + std::to_string(c.channels) + ".mp4";
        std::string line =
            HostMake("set 12 320 240\nset 3 25 1000000\nset 6 " + std::to_string(c.channels) +
                     "\ntrack 0\ntrack 1\nadd 0 1 0 " + video + "\nadd 1 2 0 " + tone + "\nmake " + out + "\n");
        EXPECT_NE(std::string::npos, line.find("finished=1 failed=0")) << line;
        EXPECT_NEAR(c.level, RmsDb(out, 0.05, 0.45), 0.5) << c.channels;
        EXPECT_NEAR(c.level, RmsDb(out, 0.45, 0.5), 0.5) << c.channels;  // the last 50 ms of the tone
        EXPECT_LT(RmsDb(out, 0.55, 0.95), -60) << c.channels;            // nothing after it
    }
}

TEST(Export, ClipStartingInsideAnAudioBlockIsHeardFromItsFirstSample)
{
    // A tone placed at 1010 ms, inside the block that starts at 998.5 ms:
    // the exported sound starts within a millisecond of 1010 ms (the AAC
    // encoder's delay is undone by the file's edit list).
    std::string video = Make(
        "exp2s.mp4",
        "-f lavfi -i testsrc2=size=320x240:rate=25,trim=end_frame=50 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    std::string tone =
        Make("tone05s44.wav", "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=0.5 -ac 2 -c:a pcm_s16le");
    ASSERT_FALSE(video.empty());
    ASSERT_FALSE(tone.empty());
    std::string out = TempDir() + "/onset.mp4";
    std::string line = HostMake("set 12 320 240\nset 3 25 1000000\ntrack 0\ntrack 1\nadd 0 1 0 " + video +
                                "\nadd 1 2 1010 " + tone + "\nmake " + out + "\n");
    EXPECT_NE(std::string::npos, line.find("finished=1 failed=0")) << line;
    std::vector<uint8_t> raw = FfmpegRaw("-i '" + out + "' -af 'pan=mono|c0=c0' -ar 44100 -f f32le");
    const float* s = reinterpret_cast<const float*>(raw.data());
    size_t on = 0;
    for (size_t i = 0; i < raw.size() / 4 && !on; ++i)
        if (std::fabs(s[i]) > 0.0625f)
            on = i;  // half the tone's amplitude, 1/12 ms after its start
    ASSERT_GT(on, 0u);
    EXPECT_NEAR(on * 1000.0 / 44100, 1010.0, 1.0);
}

namespace {
// One second at 640x360, 30 fps, losslessly coded, with a smooth pattern
// that moves enough from frame to frame for a frame out of place to show
// (neighbours differ by about 10 dB more than the export's coding loss).
std::string Pattern(const std::string& name, double wave, double step, double seconds = 1)
{
    return Make(name + ".mp4",
                "-f lavfi -i \"nullsrc=size=640x360:rate=30:duration=" + std::to_string(seconds) +
                    ",geq=lum='128+60*sin(X/" + std::to_string(wave) + "+N/" + std::to_string(step) +
                    ")*cos(Y/50)':cb='128+40*sin(Y/60+N/5)':cr='128+40*cos(X/" + std::to_string(wave) +
                    "-N/6)',format=yuv420p\" -f lavfi -i sine=frequency=500:duration=" + std::to_string(seconds) +
                    " -c:v libx264 -preset ultrafast -qp 0 -c:a aac -shortest");
}

// PSNR (average of the planes) of frame ia of a against frame ib of b.
double FramePsnr(const std::string& a, int ia, const std::string& b, int ib)
{
    std::string out =
        Run("ffmpeg -nostdin -i '" + a + "' -i '" + b + "' -lavfi \"[0:v]select='eq(n," + std::to_string(ia) +
            ")',setpts=0[a];[1:v]select='eq(n," + std::to_string(ib) + ")',setpts=0[b];[a][b]psnr\" -f null - 2>&1");
    size_t at = out.find(" average:");
    return at == std::string::npos ? 0 : atof(out.c_str() + at + 9);
}

// "Frames: D straight to the encoder, C composed" of the host's log.
std::string FramePaths(const std::string& out)
{
    size_t at = out.find("Frames: ");
    return at == std::string::npos ? "" : out.substr(at + 8, out.find('\n', at) - at - 8);
}

std::string Frames(const std::string& path)
{
    return Probe(path, "-select_streams v -count_frames -show_entries stream=nb_read_frames");
}
}  // namespace

TEST(Export, ClipsCutTogetherGoStraightToTheEncoderInPlace)
{
    // Three clips one after another at the movie's size and rate: every
    // frame is one decoded picture, handed to the encoder without OpenGL;
    // each lands on its own frame (frame 45 is the middle clip's frame 15).
    std::string a = Pattern("pat-a", 40, 3), b = Pattern("pat-b", 55, 3.5), c = Pattern("pat-c", 70, 4);
    ASSERT_FALSE(a.empty() || b.empty() || c.empty());
    std::string out = TempDir() + "/cut.mp4";
    std::string log = HostRun("set 12 640 360\nset 3 30 1000000\ntrack 0\nadd 0 1 0 " + a + "\nadd 0 1 1000 " + b +
                              "\nadd 0 1 2000 " + c + "\nmake " + out + "\n");
    EXPECT_NE(std::string::npos, log.find("finished=1 failed=0")) << log;
    EXPECT_EQ("90 straight to the encoder, 0 composed", FramePaths(log));
    EXPECT_EQ("90\n", Frames(out));
    EXPECT_EQ("30/1\n", Probe(out, "-select_streams v -show_entries stream=avg_frame_rate"));
    EXPECT_GE(FramePsnr(out, 45, b, 15), 40.0);
    EXPECT_LT(FramePsnr(out, 45, b, 16), FramePsnr(out, 45, b, 15) - 5);
    std::string ref = TempDir() + "/cut-ref.mp4";
    CommandOutput("ffmpeg -nostdin -y -v error -i '" + a + "' -i '" + b + "' -i '" + c +
                  "' -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -c:v libx264 -qp 0 '" + ref +
                  "'");
    EXPECT_EQ(0, MisplacedFrames(out, ref));
}

TEST(Export, MixedPathsMatchAnOverlayRenditionFrameByFrame)
{
    // A half-size, half-opaque picture-in-picture for 12 frames in the middle
    // clip: those frames are composed on the GL path, the others go straight
    // to the encoder. Before, inside and after the overlay every frame
    // matches ffmpeg's overlay filtergraph of the same timeline, and none is
    // out of place at the switches.
    std::string a = Pattern("pat-a", 40, 3), b = Pattern("pat-b", 55, 3.5), c = Pattern("pat-c", 70, 4);
    std::string pip = Pattern("pat-pip", 30, 2.5, 0.4);
    ASSERT_FALSE(a.empty() || b.empty() || c.empty() || pip.empty());
    std::string out = TempDir() + "/mixed.mp4";
    std::string log =
        HostRun("set 12 640 360\nset 3 30 1000000\ntrack 0\ntrack 1\nadd 1 1 0 " + a + "\nadd 1 1 1000 " + b +
                "\nadd 1 1 2000 " + c + "\nadd 0 1 1300 " + pip +
                "\niset 3 0x10043 50\nisetf 3 0x10038 0 0.5 0.5\nisetf 3 0x10037 0 0.5 0.5\nmake " + out + "\n");
    EXPECT_NE(std::string::npos, log.find("finished=1 failed=0")) << log;
    EXPECT_EQ("78 straight to the encoder, 12 composed", FramePaths(log));
    EXPECT_EQ("90\n", Frames(out));
    std::string ref = TempDir() + "/mixed-ref.mp4";
    CommandOutput(
        "ffmpeg -nostdin -y -v error -i '" + a + "' -i '" + b + "' -i '" + c + "' -i '" + pip +
        "' -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[m];[3:v]setpts=PTS-STARTPTS+1.3/TB,scale=320:180,"
        "format=yuva420p,colorchannelmixer=aa=0.5[p];[m][p]overlay=x=320:y=0:eof_action=pass:format=yuv420[v]' "
        "-map '[v]' -c:v libx264 -qp 0 '" +
        ref + "'");
    const std::vector<double> psnr = FramePsnrs(out, ref, "", "", "psnr_avg:");
    ASSERT_EQ(90u, psnr.size());
    for (size_t i = 0; i < psnr.size(); ++i)
        EXPECT_GE(psnr[i], 35.0) << "frame " << i;
    EXPECT_EQ(0, MisplacedFrames(out, ref));
}

TEST(Export, StraightFramesAreAtLeastAsCloseToTheSourceAsComposedOnes)
{
    // The same clip exported alone (every frame straight to the encoder) and
    // under an invisible clip (every frame composed, converted to RGBA and
    // back): the straight frames lose no more to the source than the
    // composed ones.
    std::string b = Pattern("pat-b", 55, 3.5);
    ASSERT_FALSE(b.empty());
    const std::string straight = TempDir() + "/straight.mp4", composed = TempDir() + "/composed.mp4";
    const std::string head = "set 12 640 360\nset 3 30 1000000\ntrack 0\ntrack 1\nadd 1 1 0 " + b + "\n";
    std::string log = HostRun(head + "make " + straight + "\n");
    EXPECT_EQ("30 straight to the encoder, 0 composed", FramePaths(log)) << log;
    log = HostRun(head + "add 0 1 0 " + b + "\niset 1 0x10043 0\nmake " + composed + "\n");
    EXPECT_EQ("0 straight to the encoder, 30 composed", FramePaths(log)) << log;
    double straightAvg = 0, straightWorst = 0, composedAvg = 0, composedWorst = 0;
    Psnr(straight, b, &straightAvg, &straightWorst);
    Psnr(composed, b, &composedAvg, &composedWorst);
    std::printf("PSNR against the source: straight %.2f dB (worst frame %.2f), composed %.2f dB (worst frame %.2f)\n",
                straightAvg, straightWorst, composedAvg, composedWorst);
    EXPECT_GE(composedAvg, 35.0);
    EXPECT_GE(straightAvg, composedAvg);
    EXPECT_GE(straightWorst, composedWorst);
}

TEST(Export, ChangesDuringAnExportDoNotReachItsFile)
{
    // While the export runs, the host starts a preview, changes the movie's
    // size, rate and bit-rate level, and adds a clip on a new top track:
    // the file keeps the size and rate it started with, the preview is not
    // in it, and the new clip is (its track decodes from where the export
    // stands rather than leaving every frame to wait for it).
    std::string a = Pattern("pat-a", 40, 3), b = Pattern("pat-b", 55, 3.5), c = Pattern("pat-c", 70, 4);
    std::string preview =
        Make("big25.mp4", "-f lavfi -i testsrc=size=1280x720:rate=25:duration=2 -c:v libx264 -preset ultrafast");
    ASSERT_FALSE(a.empty() || b.empty() || c.empty() || preview.empty());
    std::string out = TempDir() + "/changed.mp4";
    std::string log =
        HostRun("set 12 640 360\nset 3 30 1000000\ntrack 1\nadd 1 1 0 " + a + "\nadd 1 1 1000 " + b +
                "\nadd 1 1 2000 " + c + "\nmakestart " + out + "\nmakestep 2\nadd 9 1 0 " + preview +
                "\nset 12 1280 720\nset 3 25 1000000\nset 4 10\ntrack 0\nadd 0 1 1000 " + c + "\nmakefinish\n");
    EXPECT_NE(std::string::npos, log.find("makestart rc=0x0")) << log;
    EXPECT_NE(std::string::npos, log.find("finished=1 failed=0")) << log;
    EXPECT_EQ("640\n360\n", Probe(out, "-select_streams v -show_entries stream=width,height"));
    EXPECT_EQ("30/1\n", Probe(out, "-select_streams v -show_entries stream=avg_frame_rate"));
    EXPECT_EQ("90\n", Frames(out));
    EXPECT_GE(FramePsnr(out, 25, a, 25), 35.0);  // after the preview began: the movie alone
    EXPECT_GE(FramePsnr(out, 45, c, 15), 35.0);  // the clip added on top
}

TEST(Export, RendersSeeksAndPlaybackBeforeAnExportLeaveItWholeAndOnTime)
{
    // A 2 s clip at 1 s of a 3 s movie. Whatever the host rendered, sought
    // or played before (before the clip, inside it, past the movie's end),
    // the export that follows has every frame, the same pictures as a fresh
    // export, and takes no longer than twice as long: the track decoder
    // starts where the export begins, not where the last render stood.
    std::string src = Make("exp25.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25,trim=end_frame=50 -c:v libx264 "
                                        "-preset ultrafast -qp 0 -pix_fmt yuv420p");
    ASSERT_FALSE(src.empty());
    const std::string movie = "set 12 320 240\nset 3 25 1000000\nset 4 100\ntrack 0\nadd 0 1 1000 " + src + "\n";
    auto exportAfter = [&](const std::string& before, const std::string& out, double* ms) {
        std::string line = HostMake(movie + before + "\nmake " + out + "\n", "", 60);
        size_t at = line.find(" ms=");
        *ms = at == std::string::npos ? 1e9 : atof(line.c_str() + at + 4);
        return line;
    };
    const std::string fresh = TempDir() + "/fresh.mp4";
    double freshMs = 0;
    ASSERT_NE(std::string::npos, exportAfter("", fresh, &freshMs).find("finished=1 failed=0"));
    ASSERT_EQ("75\n", Probe(fresh, "-select_streams v -count_frames -show_entries stream=nb_read_frames"));
    const char* sequences[] = {
        "rend 500",                                           // before the clip
        "rend 2000",                                          // inside it
        "rend 4000",                                          // past the movie's end
        "setpos 4000",                                        // a seek without a render
        "setpos 1500\nplay 600\nstop",                        // playing inside the clip
        "setpos 2700\nplay 600\nstop",                        // playing across the end
        "setpos 500\nplay 200\nsetpos 4000\nplay 200\nstop",  // a seek past the end while playing
    };
    std::vector<double> times;
    for (const char* before : sequences) {
        std::string out = TempDir() + "/after.mp4";
        double ms = 0;
        std::string line = exportAfter(before, out, &ms);
        EXPECT_NE(std::string::npos, line.find("finished=1 failed=0")) << before << ": " << line;
        EXPECT_EQ("75\n", Probe(out, "-select_streams v -count_frames -show_entries stream=nb_read_frames")) << before;
        // Two encodes of the same pictures differ by the encoder's noise
        // (about 34 dB at this rate); a picture from the wrong time of the
        // moving test source lies near 20 dB.
        double avg = 0, worst = 0;
        Psnr(out, fresh, &avg, &worst);
        EXPECT_GE(worst, 30.0) << before;
        times.push_back(ms);
    }
    // A second fresh export gauges the machine's pace once more.
    double freshAgain = 0;
    exportAfter("", TempDir() + "/fresh2.mp4", &freshAgain);
    const double bound = 2 * std::max(freshMs, freshAgain);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_LE(times[i], bound) << sequences[i] << " (fresh exports took " << freshMs << " and " << freshAgain
                                   << " ms)";
}

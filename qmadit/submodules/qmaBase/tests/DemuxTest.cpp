// Media source: opening, durations, key frames, seeking, packet delivery and
// damaged input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MediaTestUtil.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "codec/qmaCodecLog.h"

using namespace mediatest;

TEST(Demux, H264ClipReportsDurationKeyFramesAndGop)
{
    std::string path = H264Clip();
    ASSERT_FALSE(path.empty());
    CBaseInst inst;
    CFFMpegSource src(&inst);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    EXPECT_EQ(2000, src.GetDuration());
    EXPECT_EQ(40000, src.GetFrameTime());
    EXPECT_EQ(2, src.GetKeyFrames());
    EXPECT_EQ(0, src.GetRotateAng());
    EXPECT_EQ(0, src.GetStartPos());
    EXPECT_FALSE(src.IsEOF());
    EXPECT_EQ(25, src.GetMaxGopNum());
    ASSERT_EQ(50, src.GetSampleCount());

    // Neighbouring frame times from the sample list.
    EXPECT_EQ(80, src.GetNextPts(40));
    EXPECT_EQ(1960, src.GetNextPts(1960));
    EXPECT_EQ(-1, src.GetNextPts(1961));
    EXPECT_EQ(0, src.GetPrevPts(0));
    EXPECT_EQ(40, src.GetPrevPts(80));
    EXPECT_EQ(1, src.GetPktSize(0, 80));
    EXPECT_EQ(-1, src.GetPktSize(3000, 4000));
}

TEST(Demux, EmptySampleListQueriesAnswerMinusOne)
{
    CFFMpegSource src(nullptr);
    EXPECT_EQ(-1, src.GetNextPts(0));
    EXPECT_EQ(-1, src.GetPrevPts(0));
    EXPECT_EQ(-1, src.GetPktSize(0, 100));
    EXPECT_EQ(0, src.GetMaxGopNum());
    EXPECT_TRUE(src.IsEOF());
    EXPECT_EQ(QMA_ERR_STATUS, src.SetPos(0));
    EXPECT_EQ(nullptr, src.ReadPacket(AVMEDIA_TYPE_VIDEO));
}

TEST(Demux, SeekThenDecodeMatchesFfmpegFrame)
{
    std::string path = H264Clip();
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    ASSERT_EQ(0, src.SetPos(1000));
    CFFMpegVideoDec dec(nullptr);
    ASSERT_EQ(0, dec.Init(src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0)));
    EXPECT_EQ(1920, dec.GetWidth());
    EXPECT_EQ(1080, dec.GetHeigh());
    AVFrame* frame = nullptr;
    for (int i = 0; i < 200 && !dec.GetEOFStatus(); ++i) {
        AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_VIDEO);
        AVFrame* f = dec.GetFrame(pkt);
        if (f && f->pts >= 1000) {
            frame = f;
            break;
        }
    }
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(1000, frame->pts);
    // The Y plane of ffmpeg's own yuv420p frame (no range conversion).
    std::vector<uint8_t> ref = FfmpegRaw("-ss 1 -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt yuv420p");
    ASSERT_EQ(size_t(1920 * 1080 * 3 / 2), ref.size());
    EXPECT_GE(Psnr(frame->data[0], frame->linesize[0], ref.data(), 1920, 1920, 1080), 50.0);
}

TEST(Demux, KeyPacketsWalkTheKeyFrames)
{
    std::string path = H264Clip();
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    AVPacket* k1 = src.ReadKeyPacket(0);
    ASSERT_NE(nullptr, k1);
    EXPECT_EQ(0, k1->pts);
    AVPacket* k2 = src.ReadKeyPacket(0);
    ASSERT_NE(nullptr, k2);
    EXPECT_EQ(1000, k2->pts);
    EXPECT_EQ(nullptr, src.ReadKeyPacket(0));
    ASSERT_EQ(0, src.SetPos(0));
    AVPacket* k = src.ReadKeyPacket(500);
    ASSERT_NE(nullptr, k);
    EXPECT_EQ(1000, k->pts);

    // Once the sample list exists the walk uses it: 0 is the first key
    // frame, a negative time the one after the cursor.
    ASSERT_EQ(25, src.GetMaxGopNum());
    AVPacket* s1 = src.ReadKeyPacket(0);
    ASSERT_NE(nullptr, s1);
    EXPECT_EQ(0, s1->pts);
    AVPacket* s2 = src.ReadKeyPacket(-1);
    ASSERT_NE(nullptr, s2);
    EXPECT_EQ(1000, s2->pts);
    EXPECT_EQ(nullptr, src.ReadKeyPacket(-1));
}

TEST(Demux, DisplayMatrixGivesClockwiseRotation)
{
    // A display matrix that asks players to turn the picture 90 degrees
    // clockwise (ffprobe shows it as rotation=-90).
    std::string path = RotatedClip();
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    EXPECT_EQ(90, src.GetRotateAng());
}

TEST(Demux, Mp3SeekStepsBackTwoFrames)
{
    std::string path = Mp3Clip();
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_AUDIO, false));
    EXPECT_NEAR(3000, src.GetDuration(), 60);
    EXPECT_EQ(0, src.SetPos(100));
    EXPECT_EQ(48, src.GetLastSeekPos());  // 1152 samples at 44.1 kHz: 26 ms frames
    EXPECT_EQ(0, src.SetPos(30));
    EXPECT_EQ(0, src.GetLastSeekPos());
    ASSERT_EQ(0, src.SetPos(1000));
    AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(nullptr, pkt);
    EXPECT_LE(pkt->pts, 948);
    EXPECT_GE(pkt->pts, 948 - 60);
}

TEST(Demux, OpenKindDecidesWhatAnAudioFileNeeds)
{
    std::string path = Mp3Clip();
    ASSERT_FALSE(path.empty());
    CBaseInst inst;
    CFFMpegSource src(&inst);
    EXPECT_EQ(QMA_ERR_FAILED, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    EXPECT_NE(nullptr, strstr(qmaGetErrorText(&inst), "Error: CFFMpegSource at"));
    EXPECT_NE(nullptr, strstr(qmaGetErrorText(&inst), "av_find_best_stream video failed."));
    EXPECT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_AV, true));
    EXPECT_EQ(nullptr, src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0));
    EXPECT_NE(nullptr, src.GetCodecFormat(AVMEDIA_TYPE_AUDIO, 0));
}

TEST(Demux, OtherStreamPacketsAreKeptOnlyForKindTwoAndBounded)
{
    std::string path = SmallAvClip();
    ASSERT_FALSE(path.empty());
    {
        CFFMpegSource src(nullptr);
        ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
        int audio = 0;
        while (AVPacket* p = src.ReadPacket(AVMEDIA_TYPE_AUDIO)) {
            EXPECT_GE(p->pts, -50);  // AAC priming may start just before 0
            ++audio;
        }
        EXPECT_GT(audio, 80);
        EXPECT_EQ(0, src.GetPendingCount());
        EXPECT_TRUE(src.IsEOF());
    }
    {
        // Reading both kinds from one kind-2 source: every packet arrives once.
        CFFMpegSource src(nullptr);
        ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_AV, true));
        int video = 0, audio = 0;
        long long lastVideo = -1;
        while (AVPacket* p = src.ReadPacket(AVMEDIA_TYPE_VIDEO)) {
            ++video;
            lastVideo = p->dts;
            if (src.ReadPacket(AVMEDIA_TYPE_AUDIO))
                ++audio;
        }
        while (src.ReadPacket(AVMEDIA_TYPE_AUDIO))
            ++audio;
        EXPECT_EQ(50, video);
        EXPECT_GT(lastVideo, 1800);
        EXPECT_GT(audio, 80);
    }
    {
        // Nobody reads the audio: what is kept for it stays bounded.
        CFFMpegSource src(nullptr);
        ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_AV, true));
        src.SetMaxPending(20);
        int video = 0;
        while (src.ReadPacket(AVMEDIA_TYPE_VIDEO)) {
            ++video;
            EXPECT_LE(src.GetPendingCount(), 20);
        }
        EXPECT_EQ(50, video);
        EXPECT_EQ(20, src.GetPendingCount());
    }
}

TEST(Demux, RawElementaryStreamWithoutIndexOrTimes)
{
    std::string path = Make("raw.h264", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -c:v libx264 -preset "
                                        "ultrafast -g 10 -bsf:v h264_mp4toannexb -f h264");
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    EXPECT_GT(src.GetDuration(), 0);
    int n = 0;
    while (AVPacket* p = src.ReadPacket(AVMEDIA_TYPE_VIDEO)) {
        // Unset times stay unset; set ones are sane milliseconds.
        if (p->pts != AV_NOPTS_VALUE) {
            EXPECT_GE(p->pts, -1000);
            EXPECT_LE(p->pts, 10000);
        }
        ++n;
    }
    EXPECT_EQ(50, n);
    EXPECT_EQ(10, src.GetMaxGopNum());
}

TEST(Demux, DamagedFilesFailWithErrorTextOrDecodeSafely)
{
    std::string good = SmallAvClip();
    ASSERT_FALSE(good.empty());
    std::vector<uint8_t> bytes = ReadAll(good);
    ASSERT_GT(bytes.size(), 4000u);
    std::vector<uint8_t> flipped = bytes;
    for (size_t i = 64; i < flipped.size(); i += 97)
        flipped[i] ^= 0x5A;
    std::vector<uint8_t> text(2000, 'x');
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        bool mustFail;
    } cases[] = {
        {"empty.mp4", {}, true},
        {"truncated.mp4", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), false},
        {"flipped.mp4", flipped, false},
        {"text.mp4", text, true},
        {"wrongext.mp3", bytes, false},
    };
    for (const auto& c : cases) {
        std::string path = TempDir() + "/" + c.name;
        ASSERT_TRUE(WriteAll(path, c.data));
        CBaseInst inst;
        CFFMpegSource src(&inst);
        int r = src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true);
        if (c.mustFail) {
            EXPECT_EQ(QMA_ERR_FAILED, r) << c.name;
        }
        if (r != 0) {
            EXPECT_EQ(QMA_ERR_FAILED, r) << c.name;
            EXPECT_EQ(0, strncmp(qmaGetErrorText(&inst), "Error:", 6)) << c.name << ": " << qmaGetErrorText(&inst);
            continue;
        }
        CFFMpegVideoDec dec(&inst);
        if (dec.Init(src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0)) != 0)
            continue;
        int guard = 0;
        while (!dec.GetEOFStatus() && guard++ < 1000)
            dec.GetFrame(src.ReadPacket(AVMEDIA_TYPE_VIDEO));
        EXPECT_LT(guard, 1000) << c.name;
        src.GetMaxGopNum();
        src.SetPos(500);
        src.ReadKeyPacket(0);
    }
    CFFMpegSource missing(nullptr);
    EXPECT_NE(0, missing.OpenSource((TempDir() + "/none.mp4").c_str(), 0, QMA_SOURCE_VIDEO, true));
}

namespace {
// Size and a checksum of every video packet of the file, in order.
std::vector<std::pair<int, uint32_t>> videoPackets(CFFMpegSource& src)
{
    std::vector<std::pair<int, uint32_t>> out;
    while (AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_VIDEO)) {
        uint32_t sum = 2166136261u;
        for (int i = 0; i < pkt->size; ++i)
            sum = (sum ^ pkt->data[i]) * 16777619u;
        out.emplace_back(pkt->size, sum);
    }
    return out;
}
}  // namespace

// Sources of one file share the cache of its head; reading on two threads at
// once gives each the file's packets, and a file put anew at the same path
// while a source still has the old one open is read anew.
TEST(Demux, SourcesOfOneFileShareItsHeadAndANewFileIsReadAnew)
{
    const std::string clip = H264Clip(), other = SmallAvClip();
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(other.empty());
    CBaseInst inst;
    CFFMpegSource alone(&inst);
    ASSERT_EQ(0, alone.OpenSource(clip.c_str(), 0, QMA_SOURCE_VIDEO, true));
    const auto expected = videoPackets(alone);
    ASSERT_EQ(50u, expected.size());
    alone.CloseSource();

    const std::string path = TempDir() + "/shared-head.mp4";
    ASSERT_TRUE(WriteAll(path, ReadAll(clip)));
    CFFMpegSource a(&inst), b(&inst);
    ASSERT_EQ(0, a.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    ASSERT_EQ(0, b.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    std::vector<std::pair<int, uint32_t>> fromB;
    std::thread reader([&] { fromB = videoPackets(b); });
    const auto fromA = videoPackets(a);
    reader.join();
    EXPECT_EQ(expected, fromA);
    EXPECT_EQ(expected, fromB);

    // Replaced by rename, as a save does: a still holds the old file.
    const std::string next = TempDir() + "/shared-head.next.mp4";
    ASSERT_TRUE(WriteAll(next, ReadAll(other)));
    ASSERT_EQ(0, rename(next.c_str(), path.c_str()));
    CFFMpegSource c(&inst);
    ASSERT_EQ(0, c.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    EXPECT_EQ(320, c.GetStream(AVMEDIA_TYPE_VIDEO, 0)->codecpar->width);
    CFFMpegSource otherAlone(&inst);
    ASSERT_EQ(0, otherAlone.OpenSource(other.c_str(), 0, QMA_SOURCE_VIDEO, true));
    EXPECT_EQ(videoPackets(otherAlone), videoPackets(c));
    ASSERT_EQ(0, a.SetPos(0));
    EXPECT_EQ(expected, videoPackets(a)) << "the old file's source reads the old file";
}

namespace {
// Everything a reader sees of one source: the streams' descriptions, then
// every packet of its picture and sound with times, flags and contents.
std::string describeSource(CFFMpegSource& src)
{
    std::string out;
    char buf[512];
    const AVFormatContext* fmt = src.GetFormatContext();
    std::snprintf(buf, sizeof(buf), "file %lld %lld %lld\n", (long long)fmt->start_time, (long long)fmt->duration,
                  (long long)fmt->bit_rate);
    out += buf;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        const AVCodecParameters* p = st->codecpar;
        uint32_t extra = 2166136261u;
        for (int k = 0; k < p->extradata_size; ++k)
            extra = (extra ^ p->extradata[k]) * 16777619u;
        std::snprintf(buf, sizeof(buf),
                      "stream %u type %d codec %d fmt %d %dx%d delay %d profile %d level %d rate %d ch %d fs %d "
                      "colour %d %d %d %d field %d sar %d/%d bits %lld extra %d/%08x fr %d/%d avg %d/%d t %lld %lld\n",
                      i, p->codec_type, p->codec_id, p->format, p->width, p->height, p->video_delay, p->profile,
                      p->level, p->sample_rate, p->ch_layout.nb_channels, p->frame_size, p->color_range,
                      p->color_primaries, p->color_trc, p->color_space, p->field_order, p->sample_aspect_ratio.num,
                      p->sample_aspect_ratio.den, (long long)p->bit_rate, p->extradata_size, extra,
                      st->r_frame_rate.num, st->r_frame_rate.den, st->avg_frame_rate.num, st->avg_frame_rate.den,
                      (long long)st->start_time, (long long)st->duration);
        out += buf;
    }
    std::snprintf(buf, sizeof(buf), "source %lld start %lld frame %d keys %d rotate %d\n", src.GetDuration(),
                  src.GetStartPos(), src.GetFrameTime(), src.GetKeyFrames(), src.GetRotateAng());
    out += buf;
    for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        src.SetPos(0);
        while (AVPacket* pkt = src.ReadPacket(type)) {
            uint32_t sum = 2166136261u;
            for (int i = 0; i < pkt->size; ++i)
                sum = (sum ^ pkt->data[i]) * 16777619u;
            std::snprintf(buf, sizeof(buf), "%d %lld %lld %lld %d %d %08x\n", type, (long long)pkt->pts,
                          (long long)pkt->dts, (long long)pkt->duration, pkt->flags, pkt->size, sum);
            out += buf;
        }
    }
    return out;
}
}  // namespace

// A clip's file is opened by several sources; the first decodes the file's
// start to learn its streams and the others of an MP4/QuickTime file take
// what it learnt. They must see exactly what a source probing alone sees.
// Files whose demuxer gives packets without an index, or with two streams
// of a kind (where the pick depends on the probe), are probed every time.
TEST(Demux, SourcesOfOneFileTakeTheFirstOnesProbeAndSeeTheSame)
{
    const std::string bframes = "-f lavfi -i testsrc2=size=320x240:rate=30:duration=2 -f lavfi -i "
                                "sine=frequency=440:sample_rate=44100:duration=2 -c:v libx264 -preset ultrafast "
                                "-bf 3 -g 30 -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace "
                                "bt709 -c:a aac -ac 2 -shortest";
    struct Case {
        const char* name;
        std::string args;
        int kind;
        bool shared;
    } cases[] = {
        {"probe-h264-aac.mp4", bframes, QMA_SOURCE_VIDEO, true},
        {"probe-mpeg4-pcm.mov",
         "-f lavfi -i testsrc=size=176x144:rate=25:duration=2 -f lavfi -i sine=sample_rate=22050:duration=2 -c:v "
         "mpeg4 -bf 2 -c:a pcm_s16le -shortest",
         QMA_SOURCE_VIDEO, true},
        {"probe-aac.m4a", "-f lavfi -i sine=frequency=300:sample_rate=48000:duration=2 -c:a aac", QMA_SOURCE_AUDIO,
         true},
        {"probe-two-sounds.mp4", bframes + " -map 0:v -map 1:a -map 1:a", QMA_SOURCE_VIDEO, false},
        {"probe-h264.mkv", bframes, QMA_SOURCE_VIDEO, false},
    };
    CBaseInst inst;
    auto alone = [&](const std::string& made, const std::string& name, int kind, bool full) {
        // A copy of its own: no other source has probed this file.
        const std::string copy = TempDir() + "/alone-" + std::to_string(kind) + "-" + name;
        if (!WriteAll(copy, ReadAll(made)))
            return std::string("copy failed");
        CFFMpegSource src(&inst);
        return src.OpenSource(copy.c_str(), 0, kind, full) == 0 ? describeSource(src) : std::string("open failed");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string made = Make(c.name, c.args);
        ASSERT_FALSE(made.empty());
        const std::string picture = alone(made, c.name, c.kind, true);
        const std::string sound = alone(made, c.name, QMA_SOURCE_AUDIO, false);
        const std::string path = TempDir() + "/fresh-" + c.name;
        ASSERT_TRUE(WriteAll(path, ReadAll(made)));

        const int before = CFFMpegSource::FullProbes();
        auto first = std::make_unique<CFFMpegSource>(&inst);
        CFFMpegSource second(&inst), third(&inst);
        ASSERT_EQ(0, first->OpenSource(path.c_str(), 0, c.kind, true));
        ASSERT_EQ(0, second.OpenSource(path.c_str(), 0, QMA_SOURCE_AUDIO, false));
        ASSERT_EQ(0, third.OpenSource(path.c_str(), 0, c.kind, true));
        EXPECT_EQ(CFFMpegSource::FullProbes() - before, c.shared ? 1 : 3);
        EXPECT_EQ(picture, describeSource(*first));
        EXPECT_EQ(sound, describeSource(second));
        EXPECT_EQ(picture, describeSource(third));

        // The clip's probe is closed before its track opens the file: what
        // it learnt stays for the next source.
        first.reset();
        CFFMpegSource later(&inst);
        ASSERT_EQ(0, later.OpenSource(path.c_str(), 0, c.kind, true));
        EXPECT_EQ(CFFMpegSource::FullProbes() - before, c.shared ? 1 : 4);
        EXPECT_EQ(picture, describeSource(later));
    }
}

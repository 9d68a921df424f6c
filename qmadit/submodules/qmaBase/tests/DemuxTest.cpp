// Media source: opening, durations, key frames, seeking, packet delivery and
// damaged input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

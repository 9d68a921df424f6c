// Software video encoders (H.264, HEVC) and the still-picture encoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaTestUtil.h"
#include "codec/CFFMpegMuxer.h"
#include "codec/CFFMpegVideoEnc.h"
#include "draw/qmaFrameDraw.h"

using namespace mediatest;

namespace {

std::string Run(const std::string& cmd) { return CommandOutput(cmd); }

std::string Probe(const std::string& path, const std::string& what)
{
    return Run("ffprobe -v error " + what + " -of default=nw=1:nk=1 '" + path + "' 2>&1");
}

// Collects packets into a muxer (or just counts them).
struct Sink : CPacketReciver {
    CFFMpegMuxer* mux = nullptr;
    int packets = 0;
    int SendPktVideo(AVPacket* pkt) override
    {
        ++packets;
        return mux ? mux->WriteVideoBuff(pkt) : 0;
    }
};

AVFrame* Picture(int w, int h, int i)
{
    AVFrame* f = qmaNewFrame(w, h, AV_PIX_FMT_YUV420P, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = (uint8_t)((x + y + 5 * i) & 255);
    for (int p = 1; p < 3; ++p)
        memset(f->data[p], 100 + p * 20, (size_t)f->linesize[p] * h / 2);
    return f;
}

}  // namespace

TEST(Encoder, FrameRateFromFrameDuration)
{
    struct {
        int us;
        AVRational rate;
    } cases[] = {{40000, {25, 1}},       {33333, {30, 1}}, {33366, {30000, 1001}}, {41708, {24000, 1001}},
                 {16683, {60000, 1001}}, {20000, {50, 1}}, {1000, {25, 1}},        {0, {25, 1}}};
    for (auto& c : cases) {
        AVRational r = qmaFrameRateOf(c.us);
        EXPECT_EQ(0, av_cmp_q(r, c.rate)) << c.us << " gave " << r.num << "/" << r.den;
    }
}

TEST(Encoder, SoftwareBitRates)
{
    struct {
        int w, h;
        AVRational fps;
        int level;
        bool exp;
        qmaSoftRates want;
    } cases[] = {
        {1920, 1080, {25, 1}, 60, true, {1762560, 2073600, 518400, 125, 2}},
        {1920, 1080, {30, 1}, 60, true, {2115072, 2488320, 622080, 150, 2}},
        {1280, 720, {25, 1}, 60, true, {783360, 921600, 230400, 125, 2}},
        {1920, 1080, {25, 1}, 100, true, {2592000, 2073600, 518400, 125, 2}},
        {1920, 1080, {30, 1}, 60, false, {6345216, 9953280, 1244160, 15, 0}},
    };
    for (auto& c : cases) {
        qmaSoftRates r = qmaSoftEncRates(c.w, c.h, c.fps, c.level, c.exp);
        EXPECT_EQ(c.want.bitRate, r.bitRate) << c.w << " " << c.level << " " << c.exp;
        EXPECT_EQ(c.want.maxRate, r.maxRate);
        EXPECT_EQ(c.want.minRate, r.minRate);
        EXPECT_EQ(c.want.gop, r.gop);
        EXPECT_EQ(c.want.maxBFrames, r.maxBFrames);
    }
}

TEST(Encoder, ExportWorkerKeepsEveryFrameAtTheTrueRate)
{
    // H.264 at 29.97 and HEVC (software) at 25: every frame pushed is in the
    // file once, labelled with the movie's rate, in the asked codec.
    struct {
        int codec, durationUs;
        const char *name, *fps;
    } cases[] = {{AV_CODEC_ID_H264, 33366, "h264", "30000/1001"}, {AV_CODEC_ID_HEVC, 40000, "hevc", "25/1"}};
    for (auto& c : cases) {
        CBaseInst inst;
        inst.m_nFrameDuration = c.durationUs;
        inst.m_nEngnState = QMA_STATE_MAKING;
        std::string out = TempDir() + "/enc.mp4";
        CFFMpegMuxer mux(&inst);
        ASSERT_EQ(0, mux.Open(out.c_str()));
        Sink sink;
        sink.mux = &mux;
        {
            CFFMpegVideoEncSoft enc(&inst, &sink);
            ASSERT_EQ(0, enc.Init(c.codec, 160, 120));
            ASSERT_EQ(0, mux.AddStreams(enc.GetContext(), nullptr));
            AVRational fps = enc.FrameRate();
            const int frames = 40;
            for (int i = 0; i < frames; ++i) {
                AVFrame* f = Picture(160, 120, i);
                f->pts = av_rescale_q(i, av_inv_q(fps), AVRational{1, 1000});
                int r;
                while ((r = enc.PushFrame(f)) == QMA_ERR_RETRY)
                    enc.WaitFree(100);
                EXPECT_EQ(0, r);
                av_frame_free(&f);
            }
            ASSERT_EQ(0, enc.PushFrame(nullptr));
            EXPECT_TRUE(enc.WaitFlushed(5000));
            enc.Uninit();
            inst.m_nEngnState = QMA_STATE_EDIT;
        }
        ASSERT_EQ(0, mux.Close());
        EXPECT_EQ(std::string(c.name) + "\n", Probe(out, "-select_streams v -show_entries stream=codec_name"));
        EXPECT_EQ(std::string(c.fps) + "\n", Probe(out, "-select_streams v -show_entries stream=avg_frame_rate"));
        EXPECT_EQ("40\n", Probe(out, "-select_streams v -count_frames -show_entries stream=nb_read_frames"));
    }
}

TEST(Encoder, ExportIntakeRefusesWhenAllPooledFramesAreInFlight)
{
    // Without a worker (the editing state runs the codec on the caller's
    // thread) nothing recycles pooled frames: the fourth push is refused.
    CBaseInst inst;
    inst.m_nFrameDuration = 40000;
    Sink sink;
    CFFMpegVideoEncSoft enc(&inst, &sink);
    ASSERT_EQ(0, enc.Init(AV_CODEC_ID_H264, 64, 64));
    AVFrame* f = Picture(64, 64, 0);
    f->pts = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, enc.PushFrame(f));
    EXPECT_EQ(QMA_ERR_RETRY, enc.PushFrame(f));
    EXPECT_FALSE(enc.WaitFree(10));
    av_frame_free(&f);
}

TEST(Encoder, DirectPathEncodesOnTheCallersThreadAndDrains)
{
    // Reversed clips: no B-frames, every packet out once the stream ends;
    // frames of another format or size are converted.
    CBaseInst inst;
    inst.m_nFrameDuration = 40000;
    Sink sink;
    CFFMpegVideoEncSoft enc(&inst, &sink);
    ASSERT_EQ(0, enc.Init(AV_CODEC_ID_H264, 64, 64));
    EXPECT_EQ(0, enc.GetContext()->max_b_frames);
    EXPECT_EQ(15, enc.GetContext()->gop_size);
    for (int i = 0; i < 10; ++i) {
        AVFrame* f = Picture(i % 2 ? 64 : 128, i % 2 ? 64 : 96, i);
        f->pts = i * 40;
        EXPECT_EQ(0, enc.EncodeFrame(f));
        EXPECT_EQ(i * 40, f->pts);  // the caller's frame keeps its time
        av_frame_free(&f);
    }
    EXPECT_EQ(0, enc.EncodeFrame(nullptr));
    EXPECT_EQ(10, sink.packets);
    CFFMpegVideoEncSoft closed(&inst, &sink);
    EXPECT_EQ(QMA_ERR_STATUS, closed.EncodeFrame(nullptr));
}

TEST(Encoder, StillPicturesAsJpeg)
{
    CFFMpegVideoEnc enc(nullptr);
    AVPacket* pkt = nullptr;
    EXPECT_EQ(QMA_ERR_POINTER, enc.EncodeVideo(nullptr, AV_CODEC_ID_MJPEG, &pkt));
    std::vector<long long> pts;
    for (int i = 0; i < 3; ++i) {
        AVFrame* f = Picture(i < 2 ? 96 : 48, i < 2 ? 64 : 32, i);  // planar YUV: converted to full range
        f->pts = -1;
        ASSERT_EQ(0, enc.EncodeVideo(f, AV_CODEC_ID_MJPEG, &pkt));
        ASSERT_TRUE(pkt);
        pts.push_back(pkt->pts);
        if (i == 2) {
            // The new size made a new context; the file decodes at that size.
            std::string out = TempDir() + "/still.jpg";
            FILE* fp = fopen(out.c_str(), "wb");
            fwrite(pkt->data, 1, (size_t)pkt->size, fp);
            fclose(fp);
            EXPECT_EQ("48\n32\n", Probe(out, "-show_entries stream=width,height"));
        }
        av_packet_free(&pkt);
        av_frame_free(&f);
    }
    EXPECT_EQ((std::vector<long long>{0, 40, 80}), pts);
}

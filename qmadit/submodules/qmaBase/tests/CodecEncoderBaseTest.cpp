// The video encoder base: size rounding, packet hand-over, export time
// stamps and the frame pool.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "codec/CBaseVideoEnc.h"

namespace {

// A small encoder over FFmpeg's MPEG-4 part 2 encoder, enough to drive the
// base's send/receive and hand-over paths.
class TestEnc : public CBaseVideoEnc {
public:
    TestEnc(CBaseInst* inst, CPacketReciver* rcv) : CBaseVideoEnc(inst, rcv) {}
    int Init(int codec, int width, int height) override
    {
        CBaseVideoEnc::Init(codec, width, height);
        const AVCodec* c = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        m_pCodecCtx = avcodec_alloc_context3(c);
        m_pCodecCtx->width = m_nWidth;
        m_pCodecCtx->height = m_nHeight;
        m_pCodecCtx->pix_fmt = AV_PIX_FMT_YUV420P;
        m_pCodecCtx->time_base = AVRational{1, 1000};
        m_pCodecCtx->gop_size = 1;
        m_pCodecCtx->max_b_frames = 0;
        if (avcodec_open2(m_pCodecCtx, c, nullptr) < 0)
            return QMA_ERR_FAILED;
        m_pReadFrame = av_frame_alloc();
        m_pReadFrame->format = AV_PIX_FMT_YUV420P;
        m_pReadFrame->width = m_nWidth;
        m_pReadFrame->height = m_nHeight;
        return av_frame_get_buffer(m_pReadFrame, 32) < 0 ? QMA_ERR_FAILED : 0;
    }
};

struct Receiver : CPacketReciver {
    std::vector<long long> dts;
    int SendPktVideo(AVPacket* pkt) override
    {
        dts.push_back(pkt->dts);
        return 0;
    }
};

AVFrame* Frame(AVPixelFormat fmt, int w, int h, long long pts)
{
    AVFrame* f = av_frame_alloc();
    f->format = fmt;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 32);
    av_frame_make_writable(f);
    for (int p = 0; p < 3 && f->data[p]; ++p)
        memset(f->data[p], 128, size_t(f->linesize[p]) * (p ? h / 2 : h));
    f->pts = pts;
    return f;
}

}  // namespace

TEST(CodecEncoderBase, SizeIsRoundedDown)
{
    TestEnc enc(nullptr, nullptr);
    ASSERT_EQ(0, enc.Init(27, 1922, 1081));
    EXPECT_EQ(1920, enc.GetWidth());
    EXPECT_EQ(1080, enc.GetHeight());
}

TEST(CodecEncoderBase, ExportStampsDecodingTimesFromThePacketCounter)
{
    CBaseInst inst;
    inst.m_nFrameDuration = 33333;
    inst.m_nFrameOption = 1000;
    inst.m_nEngnState = QMA_STATE_MAKING;
    Receiver rcv;
    TestEnc enc(&inst, &rcv);
    ASSERT_EQ(0, enc.Init(27, 64, 48));
    for (int i = 0; i < 4; ++i) {
        AVFrame* f = Frame(AV_PIX_FMT_YUV420P, 64, 48, i * 33);
        EXPECT_EQ(0, enc.EncodeFrame(f));
        av_frame_free(&f);
    }
    ASSERT_EQ(4u, rcv.dts.size());
    EXPECT_EQ(-100, rcv.dts[0]);
    EXPECT_EQ(3 * 33333 / 1000 - 100, rcv.dts[3]);  // -1
    EXPECT_EQ(3, enc.PacketCount());
    // End of stream: the flush flag is set and nothing is left behind.
    EXPECT_EQ(0, enc.EncodeFrame(nullptr));
    EXPECT_TRUE(enc.IsFlushing());
    inst.m_nEngnState = QMA_STATE_EDIT;
}

TEST(CodecEncoderBase, OtherFormatsAndSmallerFramesAreConverted)
{
    Receiver rcv;
    TestEnc enc(nullptr, &rcv);
    ASSERT_EQ(0, enc.Init(27, 64, 48));
    AVFrame* shorter = Frame(AV_PIX_FMT_YUV420P, 64, 40, 0);  // same format and width, less height
    EXPECT_EQ(0, enc.EncodeFrame(shorter));
    AVFrame* rgba = Frame(AV_PIX_FMT_RGBA, 128, 96, 40);
    EXPECT_EQ(0, enc.EncodeFrame(rgba));
    AVFrame* taller = Frame(AV_PIX_FMT_YUV420P, 64, 60, 80);  // sent as it is, cut to 48 rows
    EXPECT_EQ(0, enc.EncodeFrame(taller));
    EXPECT_EQ(48, taller->height);
    EXPECT_EQ(3u, rcv.dts.size());
    av_frame_free(&shorter);
    av_frame_free(&rgba);
    taller->height = 60;
    av_frame_free(&taller);
}

TEST(CodecEncoderBase, FreeingMovesReadyFramesBehindFreeOnes)
{
    TestEnc enc(nullptr, nullptr);
    AVFrame* frames[5];
    for (auto& f : frames)
        f = av_frame_alloc();
    enc.FreeList().AddTail(frames[0]);
    enc.FreeList().AddTail(frames[1]);
    for (int i = 2; i < 5; ++i)
        enc.ReadyList().AddTail(frames[i]);
    ASSERT_EQ(0, enc.freeFrmVideo(false));
    EXPECT_EQ(0, enc.ReadyList().GetCount());
    ASSERT_EQ(5, enc.FreeList().GetCount());
    QMA_POSITION pos = enc.FreeList().GetHeadPosition();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frames[i], enc.FreeList().GetNext(pos));
    ASSERT_EQ(0, enc.freeFrmVideo(true));
    EXPECT_EQ(0, enc.FreeList().GetCount());
}

TEST(CodecEncoderBase, ThreadRunsOnlyWhileExporting)
{
    CBaseInst inst;
    TestEnc direct(&inst, nullptr);
    EXPECT_EQ(0, direct.startThread());
    EXPECT_EQ(0, direct.stopThread());
    inst.m_nEngnState = QMA_STATE_MAKING;
    {
        TestEnc worker(&inst, nullptr);
        EXPECT_EQ(0, worker.startThread());
        EXPECT_EQ(0, worker.stopThread());
        auto t0 = std::chrono::steady_clock::now();
        worker.FlushRest();  // flag clear: returns at once
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
    }
    inst.m_nEngnState = QMA_STATE_EDIT;
}

// Software and hardware video decoders and single-picture decoding.
#include <gtest/gtest.h>

#include <cstring>

#include "MediaTestUtil.h"
#include "codec/CFFMpegResizeCC.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDecHwd.h"
#include "codec/qmaCodecLog.h"

using namespace mediatest;

TEST(CodecVideo, ThreadCountLeavesProcessorsFree)
{
    const struct {
        int cpus, state;
        bool inst;
        int threads;
    } cases[] = {
        {8, QMA_STATE_EDIT, true, 6},
        {8, QMA_STATE_PLAYING, true, 7},
        {8, QMA_STATE_MAKING, true, 7},
        {16, QMA_STATE_EDIT, true, 8},
        {2, QMA_STATE_EDIT, true, 1},
        {2, QMA_STATE_PLAYING, true, 1},
        {8, 0, false, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.threads, CFFMpegVideoDec::ThreadCount(c.cpus, c.state, c.inst)) << c.cpus << " " << c.state;
}

TEST(CodecVideo, DrainReturnsLastPictureTwiceThenNull)
{
    std::string path = SmallAvClip();
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    CFFMpegVideoDec dec(nullptr);
    ASSERT_EQ(0, dec.Init(src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0)));
    EXPECT_EQ(nullptr, dec.GetFrame(nullptr));  // nothing sent yet: nothing to drain
    EXPECT_FALSE(dec.GetEOFStatus());
    std::vector<long long> pts;
    while (AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_VIDEO))
        if (AVFrame* f = dec.GetFrame(pkt))
            pts.push_back(f->pts);
    AVFrame* f = nullptr;
    while ((f = dec.GetFrame(nullptr)) && !dec.GetEOFStatus())
        pts.push_back(f->pts);
    ASSERT_NE(nullptr, f);  // the last picture again, now with the flag set
    EXPECT_TRUE(dec.GetEOFStatus());
    EXPECT_EQ(1960, f->pts);
    EXPECT_EQ(nullptr, dec.GetFrame(nullptr));
    ASSERT_EQ(50u, pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_EQ(long(i) * 40, pts[i]);

    // After a seek the caller flushes and clears the flag, and decoding goes on.
    ASSERT_EQ(0, src.SetPos(1000));
    dec.Flush();
    dec.ClearEOFStatus();
    AVFrame* again = nullptr;
    while (!again) {
        AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_VIDEO);
        ASSERT_NE(nullptr, pkt);
        again = dec.GetFrame(pkt);
    }
    EXPECT_EQ(1000, again->pts);
}

TEST(CodecVideo, OpenFailuresWriteErrorText)
{
    CBaseInst inst;
    CFFMpegVideoDec dec(&inst);
    EXPECT_EQ(QMA_ERR_POINTER, dec.Init(static_cast<AVCodecContext*>(nullptr)));
    AVCodecContext* ctx = avcodec_alloc_context3(nullptr);
    ctx->codec_type = AVMEDIA_TYPE_VIDEO;
    ctx->codec_id = AV_CODEC_ID_NONE;
    EXPECT_EQ(QMA_ERR_FAILED, dec.Init(ctx));
    EXPECT_STREQ("Error: CFFMpegVideoDec at", std::string(qmaGetErrorText(&inst)).substr(0, 25).c_str());
    EXPECT_NE(nullptr, strstr(qmaGetErrorText(&inst), "avcodec_find_decoder return NULL"));
    EXPECT_EQ(nullptr, dec.GetFrame(static_cast<AVPacket*>(nullptr)));
    avcodec_free_context(&ctx);
}

TEST(CodecVideo, SinglePicturesFromFilesAndMemory)
{
    std::string png = Make("pic.png", "-f lavfi -i testsrc2=size=64x48 -frames:v 1");
    std::string jpg = Make("pic.jpg", "-f lavfi -i testsrc2=size=64x48 -frames:v 1 -pix_fmt yuvj420p");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpg.empty());
    CFFMpegVideoDec dec(nullptr);

    AVFrame* rgba = dec.GetFrame(png.c_str(), AV_CODEC_ID_NONE, AV_PIX_FMT_RGBA, 0, 0);
    ASSERT_NE(nullptr, rgba);
    EXPECT_EQ(AV_PIX_FMT_RGBA, rgba->format);
    EXPECT_EQ(64, rgba->width);
    av_frame_free(&rgba);

    // A JPEG comes back as plain 4:2:0 with its full range kept in the frame.
    AVFrame* yuv = dec.GetFrame(jpg.c_str(), AV_CODEC_ID_NONE, AV_PIX_FMT_NONE, 0, 0);
    ASSERT_NE(nullptr, yuv);
    EXPECT_EQ(AV_PIX_FMT_YUV420P, yuv->format);
    EXPECT_EQ(AVCOL_RANGE_JPEG, yuv->color_range);
    EXPECT_EQ(48, yuv->height);
    av_frame_free(&yuv);

    AVFrame* scaled = dec.GetFrame(jpg.c_str(), AV_CODEC_ID_NONE, AV_PIX_FMT_YUV420P, 32, 0);
    ASSERT_NE(nullptr, scaled);
    EXPECT_EQ(32, scaled->width);
    EXPECT_EQ(48, scaled->height);
    av_frame_free(&scaled);

    // Upper-case ".PNG" is not recognised by name (MJPEG is guessed) but the
    // data's signature is.
    std::string upper = TempDir() + "/PIC.PNG";
    std::vector<uint8_t> data = ReadAll(png);
    ASSERT_TRUE(WriteAll(upper, data));
    EXPECT_EQ(nullptr, dec.GetFrame(upper.c_str(), AV_CODEC_ID_NONE, AV_PIX_FMT_NONE, 0, 0));
    AVFrame* byData = dec.GetFrameByData(reinterpret_cast<char*>(data.data()), int(data.size()), AV_CODEC_ID_NONE,
                                         AV_PIX_FMT_NONE, 0, 0);
    ASSERT_NE(nullptr, byData);
    EXPECT_EQ(64, byData->width);
    av_frame_free(&byData);

    EXPECT_EQ(nullptr, dec.GetFrame((TempDir() + "/missing.png").c_str(), AV_CODEC_ID_NONE, AV_PIX_FMT_NONE, 0, 0));
    EXPECT_EQ(nullptr, dec.GetFrame(static_cast<const char*>(nullptr), AV_CODEC_ID_NONE, AV_PIX_FMT_NONE, 0, 0));
    char junk[100];
    memset(junk, 0x33, sizeof(junk));
    EXPECT_EQ(nullptr, dec.GetFrameByData(junk, sizeof(junk), AV_CODEC_ID_NONE, AV_PIX_FMT_NONE, 0, 0));
}

TEST(CodecVideo, PacketDecodedIntoCallersFrame)
{
    std::string path = SmallAvClip();
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    AVPacket* key = src.ReadKeyPacket(0);
    ASSERT_NE(nullptr, key);
    CFFMpegVideoDec dec(nullptr);
    AVFrame* f = dec.GetFrameByPacket(key, src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(320, f->width);
    EXPECT_EQ(0, f->pts);
    av_frame_free(&f);
}

TEST(CodecVideo, HardwareInitFailsCleanlyAndLargeHevcDecodesInSoftware)
{
    std::string path = Make("uhd.mp4", "-f lavfi -i testsrc2=size=3840x2160:rate=25:duration=0.2 -c:v libx265 -preset "
                                       "ultrafast -x265-params log-level=none -pix_fmt yuv420p");
    ASSERT_FALSE(path.empty());
    CBaseInst inst;
    CFFMpegSource src(&inst);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    AVCodecContext* ctx = src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0);
    ASSERT_NE(nullptr, ctx);

    CFFMpegVideoDecHwd hw(&inst);
    int r = hw.Init(ctx);
    if (r != 0) {
        // No VAAPI device here: a clean failure, nothing half-open.
        EXPECT_EQ(QMA_ERR_FAILED, r);
        EXPECT_EQ(nullptr, hw.GetContext());
        EXPECT_EQ(nullptr, hw.GetFrame(static_cast<AVPacket*>(nullptr)));
    }
    CVideoToolBoxDec vtb(&inst);
    EXPECT_EQ(QMA_ERR_FAILED, vtb.Init(ctx));

    CBaseVideoDec* dec = qmaCreateVideoDecoder(&inst, ctx, true);
    ASSERT_NE(nullptr, dec);
    int frames = 0;
    long long lastPts = -1;
    while (!dec->GetEOFStatus()) {
        AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_VIDEO);
        AVFrame* f = dec->GetVideo(pkt, 0);
        if (f && !dec->GetEOFStatus()) {
            EXPECT_EQ(3840, f->width);
            EXPECT_EQ(2160, f->height);
            EXPECT_GT(f->pts, lastPts);
            lastPts = f->pts;
            ++frames;
        }
        if (!pkt && !f)
            break;
    }
    EXPECT_EQ(5, frames);
    delete dec;
}

TEST(CodecVideo, FullRangeMjpegKeepsItsLevelsThroughConversion)
{
    std::string path =
        Make("full.avi", "-f lavfi -i testsrc2=size=64x48:rate=10:duration=0.3 -c:v mjpeg -pix_fmt yuvj420p -q:v 2");
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, true));
    CFFMpegVideoDec dec(nullptr);
    ASSERT_EQ(0, dec.Init(src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0)));
    AVFrame* f = nullptr;
    while (!f) {
        AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_VIDEO);
        ASSERT_NE(nullptr, pkt);
        f = dec.GetFrame(pkt);
    }
    AVFrame* rgba = av_frame_alloc();
    rgba->format = AV_PIX_FMT_RGBA;
    rgba->width = 64;
    rgba->height = 48;
    ASSERT_EQ(0, av_frame_get_buffer(rgba, 32));
    CFFMpegResizeCC cc(nullptr);
    ASSERT_EQ(0, cc.ResizeCC(f, rgba));
    std::vector<uint8_t> ref = FfmpegRaw("-i '" + path + "' -frames:v 1 -vf format=rgba -f rawvideo");
    ASSERT_EQ(size_t(64 * 48 * 4), ref.size());
    // Read as limited range the picture would come out near 33 dB.
    EXPECT_GE(Psnr(rgba->data[0], rgba->linesize[0], ref.data(), 64 * 4, 64, 48, 4, true), 45.0);
    av_frame_free(&rgba);
}

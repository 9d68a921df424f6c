// Engine pixel-format codes, colour descriptions and the frame converter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "codec/CFFMpegResizeCC.h"
#include "codec/CFFMpegVideoDec.h"
#include "codec/qmaPixFmt.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

AVFrame* NewFrame(AVPixelFormat fmt, int w, int h)
{
    AVFrame* f = av_frame_alloc();
    f->format = fmt;
    f->width = w;
    f->height = h;
    EXPECT_EQ(0, av_frame_get_buffer(f, 32));
    return f;
}

// Fills a planar 4:2:0 frame with one colour.
void FillYuv(AVFrame* f, int y, int u, int v)
{
    for (int r = 0; r < f->height; ++r)
        memset(f->data[0] + r * f->linesize[0], y, f->width);
    for (int r = 0; r < (f->height + 1) / 2; ++r) {
        memset(f->data[1] + r * f->linesize[1], u, (f->width + 1) / 2);
        memset(f->data[2] + r * f->linesize[2], v, (f->width + 1) / 2);
    }
}

struct Rgb {
    int r, g, b;
};

Rgb ConvertOne(int y, int u, int v, AVColorSpace space, AVColorRange range, AVPixelFormat srcFmt = AV_PIX_FMT_YUV420P)
{
    AVFrame* s = NewFrame(srcFmt, 16, 16);
    FillYuv(s, y, u, v);
    s->colorspace = space;
    s->color_range = range;
    AVFrame* d = NewFrame(AV_PIX_FMT_RGBA, 16, 16);
    CFFMpegResizeCC cc(nullptr);
    EXPECT_EQ(0, cc.ResizeCC(s, d));
    const uint8_t* p = d->data[0] + 8 * d->linesize[0] + 8 * 4;
    Rgb out{p[0], p[1], p[2]};
    av_frame_free(&s);
    av_frame_free(&d);
    return out;
}

}  // namespace

TEST(PixFmt, EngineCodesMapToFFmpegAndBack)
{
    const struct {
        int qma;
        AVPixelFormat ff;
        bool full;
    } table[] = {
        {QMA_PIXFMT_YUV420P, AV_PIX_FMT_YUV420P, false},
        {QMA_PIXFMT_NV12, AV_PIX_FMT_NV12, false},
        {QMA_PIXFMT_YUVJ420P, AV_PIX_FMT_YUVJ420P, true},
        {QMA_PIXFMT_YUV444P, AV_PIX_FMT_YUV444P, false},
        {QMA_PIXFMT_YUVJ444P, AV_PIX_FMT_YUVJ444P, true},
        {QMA_PIXFMT_YUV420P10, AV_PIX_FMT_YUV420P10LE, false},
        {QMA_PIXFMT_RGBA, AV_PIX_FMT_RGBA, false},
        {QMA_PIXFMT_BGRA, AV_PIX_FMT_BGRA, false},
        {QMA_PIXFMT_RGB24, AV_PIX_FMT_RGB24, false},
        {QMA_PIXFMT_BGR24, AV_PIX_FMT_BGR24, false},
        {QMA_PIXFMT_YUV420P16, AV_PIX_FMT_YUV420P16LE, false},
        {QMA_PIXFMT_YUV444P16, AV_PIX_FMT_YUV444P16LE, false},
        {QMA_PIXFMT_YUV444P10, AV_PIX_FMT_YUV444P10LE, false},
        {QMA_PIXFMT_CUDA, AV_PIX_FMT_CUDA, false},
        {QMA_PIXFMT_P010, AV_PIX_FMT_P010LE, false},
        {QMA_PIXFMT_P016, AV_PIX_FMT_P016LE, false},
        {QMA_PIXFMT_D3D11, AV_PIX_FMT_D3D11, false},
    };
    for (const auto& row : table) {
        int ff = -5, range = 7;
        convertPixfmtFromQMA(row.qma, &ff, &range);
        EXPECT_EQ(row.ff, ff) << row.qma;
        EXPECT_EQ(row.full ? AVCOL_RANGE_JPEG : 7, range) << row.qma;
        int q = -5;
        range = 7;
        convertPixfmtFromFF(row.ff, &q, &range);
        EXPECT_EQ(row.qma, q) << row.qma;
        EXPECT_EQ(row.full ? AVCOL_RANGE_JPEG : 7, range) << row.qma;
    }
    int q = -5, range = 7, ff = 0;
    convertPixfmtFromFF(AV_PIX_FMT_GRAY8, &q, &range);
    EXPECT_EQ(QMA_PIXFMT_NONE, q);
    EXPECT_EQ(7, range);
    convertPixfmtFromQMA(4, &ff, nullptr);
    EXPECT_EQ(AV_PIX_FMT_NONE, ff);
}

TEST(PixFmt, HardwareSurfacesAndDepths)
{
    EXPECT_TRUE(checkHWPixfmtFF(AV_PIX_FMT_CUDA));
    EXPECT_TRUE(checkHWPixfmtFF(AV_PIX_FMT_D3D11));
    EXPECT_FALSE(checkHWPixfmtFF(AV_PIX_FMT_VIDEOTOOLBOX));
    EXPECT_FALSE(checkHWPixfmtFF(AV_PIX_FMT_NV12));
    EXPECT_TRUE(checkHWPixfmtQMA(QMA_PIXFMT_CUDA));
    EXPECT_FALSE(checkHWPixfmtQMA(QMA_PIXFMT_NV12));

    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P10LE;
    EXPECT_EQ(10, getPixDepthFF(f));
    EXPECT_EQ(-1, getHwPixFmtFF(f));
    av_frame_free(&f);
    EXPECT_EQ(-1, getPixDepthFF(nullptr));

    qmaVideoData rec{};
    const struct {
        int code, depth;
    } depths[] = {{QMA_PIXFMT_NV12, 8},
                  {QMA_PIXFMT_RGBA, 8},
                  {QMA_PIXFMT_P010, 10},
                  {QMA_PIXFMT_YUV444P16, 16},
                  {QMA_PIXFMT_D3D11, 0},
                  {QMA_PIXFMT_NONE, -1},
                  {77, -1}};
    for (const auto& d : depths) {
        rec.nPixFmt = d.code;
        EXPECT_EQ(d.depth, getPixDepthQMA(&rec)) << d.code;
    }
    EXPECT_EQ(-1, getHwPixFmtQMA(&rec));
}

TEST(PixFmt, ColourDescriptionFollowsConversion)
{
    AVFrame* s = av_frame_alloc();
    AVFrame* d = av_frame_alloc();
    s->format = AV_PIX_FMT_YUVJ420P;
    s->colorspace = AVCOL_SPC_BT709;
    s->color_primaries = AVCOL_PRI_BT709;
    s->color_trc = AVCOL_TRC_BT709;
    d->format = AV_PIX_FMT_RGBA;
    d->color_range = AVCOL_RANGE_JPEG;
    setResizeColorParams(s, d);
    EXPECT_EQ(AVCOL_SPC_UNSPECIFIED, d->colorspace);
    EXPECT_EQ(AVCOL_PRI_BT709, d->color_primaries);
    EXPECT_EQ(AVCOL_RANGE_UNSPECIFIED, d->color_range);  // exactly one side full range
    d->format = AV_PIX_FMT_YUVJ420P;
    d->color_range = AVCOL_RANGE_JPEG;
    setResizeColorParams(s, d);
    EXPECT_EQ(AVCOL_SPC_BT709, d->colorspace);
    EXPECT_EQ(AVCOL_RANGE_JPEG, d->color_range);
    av_frame_free(&s);
    av_frame_free(&d);
}

TEST(ResizeCC, YuvToRgbaWithScalingKeepsIntermediateFrame)
{
    AVFrame* s = NewFrame(AV_PIX_FMT_YUV420P, 1920, 1080);
    FillYuv(s, 128, 128, 128);
    AVFrame* d = NewFrame(AV_PIX_FMT_RGBA, 960, 540);
    CFFMpegResizeCC cc(nullptr);
    ASSERT_EQ(0, cc.ResizeCC(s, d));
    const AVFrame* mid = cc.IntermediateFrame();
    ASSERT_NE(nullptr, mid);
    EXPECT_EQ(1920, mid->width);
    EXPECT_EQ(1080, mid->height);
    const uint8_t* buf = mid->data[0];
    ASSERT_EQ(0, cc.ResizeCC(s, d));
    EXPECT_EQ(buf, cc.IntermediateFrame()->data[0]);
    EXPECT_FALSE(cc.HasScaleContext());
    av_frame_free(&s);
    av_frame_free(&d);
}

TEST(ResizeCC, MatrixAndRangeChooseTheCoefficients)
{
    // Y=81 U=90 V=240 is pure red in BT.601 limited range.
    Rgb r601 = ConvertOne(81, 90, 240, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
    EXPECT_NEAR(255, r601.r, 3);
    EXPECT_NEAR(0, r601.g, 3);
    EXPECT_NEAR(0, r601.b, 3);
    // The same values read as BT.709 (also when unspecified) give another colour.
    Rgb r709 = ConvertOne(81, 90, 240, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG);
    EXPECT_GT(r709.g, 20);
    Rgb r709b = ConvertOne(81, 90, 240, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    EXPECT_EQ(r709.g, r709b.g);
    // Full-range material keeps its levels: Y=16 is dark grey, not black.
    Rgb full = ConvertOne(16, 128, 128, AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG);
    EXPECT_NEAR(16, full.r, 2);
    Rgb fullJ = ConvertOne(16, 128, 128, AVCOL_SPC_BT470BG, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUVJ420P);
    EXPECT_NEAR(16, fullJ.r, 2);
    Rgb limited = ConvertOne(16, 128, 128, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
    EXPECT_NEAR(0, limited.r, 2);
}

TEST(ResizeCC, OtherFormatsGoThroughSwscale)
{
    AVFrame* s = NewFrame(AV_PIX_FMT_GRAY8, 64, 64);
    for (int r = 0; r < 64; ++r)
        memset(s->data[0] + r * s->linesize[0], 200, 64);
    s->colorspace = AVCOL_SPC_SMPTE170M;
    AVFrame* d = NewFrame(AV_PIX_FMT_YUV420P, 32, 32);
    CFFMpegResizeCC cc(nullptr);
    ASSERT_EQ(0, cc.ResizeCC(s, d));
    EXPECT_TRUE(cc.HasScaleContext());
    EXPECT_EQ(AVCOL_SPC_SMPTE170M, d->colorspace);
    EXPECT_NEAR(16 + 200 * 219 / 255, d->data[0][5 * d->linesize[0] + 5],
                2);  // full-range grey into limited-range luma
    av_frame_free(&s);
    av_frame_free(&d);
}

TEST(ResizeCC, RefusesTinyOrMissingFrames)
{
    AVFrame* s = NewFrame(AV_PIX_FMT_RGBA, 3, 100);
    AVFrame* d = NewFrame(AV_PIX_FMT_RGBA, 8, 8);
    CFFMpegResizeCC cc(nullptr);
    EXPECT_EQ(QMA_ERR_POINTER, cc.ResizeCC(s, d));
    EXPECT_EQ(QMA_ERR_POINTER, cc.ResizeCC(nullptr, d));
    EXPECT_EQ(QMA_ERR_POINTER, cc.ResizeCC(d, nullptr));
    av_frame_free(&s);
    av_frame_free(&d);
}

TEST(PixFmt, FrameWrittenAsJpegReadsBack)
{
    AVFrame* f = NewFrame(AV_PIX_FMT_YUVJ420P, 64, 48);
    FillYuv(f, 200, 128, 128);
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kivo-pixfmt-XXXXXX";
    std::vector<char> dirBuf(tmpl.begin(), tmpl.end());
    dirBuf.push_back(0);
    char* dir = dirBuf.data();
    ASSERT_NE(nullptr, mkdtemp(dir));
    std::string path = std::string(dir) + "/f.jpg";
    ASSERT_EQ(0, encodeYUVToPNG(f, path.c_str(), 64, 48));
    EXPECT_EQ(-1, encodeYUVToPNG(f, (std::string(dir) + "/missing/f.jpg").c_str(), 64, 48));
    CFFMpegVideoDec dec(nullptr);
    AVFrame* back = dec.GetFrame(path.c_str(), AV_CODEC_ID_MJPEG, AV_PIX_FMT_NONE, 0, 0);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(64, back->width);
    EXPECT_NEAR(200, back->data[0][10 * back->linesize[0] + 10], 3);
    av_frame_free(&back);
    av_frame_free(&f);
    remove(path.c_str());
    rmdir(dir);
}

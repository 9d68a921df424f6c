#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "GlTestContext.h"
#include "codec/CFFMpegVideoEnc.h"
#include "draw/qmaFrameDraw.h"
#include "gl/CBaseOpengl.h"
#include "gl/TextureConvert.h"
#include "movie/TextureBinder.h"

namespace {

constexpr int kW = 320, kH = 240;

struct Format {
    const char* ffName;
    QMA_PIXFMT code;
};

// Fills the record's planes for a raw picture of the given engine format.
void describe(qmaVideoData& vd, QMA_PIXFMT code, int w, int h, std::vector<uint8_t>& raw)
{
    vd.nPixFmt = code;
    vd.nWidth = w, vd.nHeight = h;
    uint8_t* p = raw.data();
    switch (code) {
    case QMA_PIXFMT_YUV420P:
    case QMA_PIXFMT_YUVJ420P:
        vd.pData[0] = p, vd.pData[1] = p + w * h, vd.pData[2] = p + w * h + (w / 2) * (h / 2);
        vd.nStride[0] = w, vd.nStride[1] = vd.nStride[2] = w / 2;
        break;
    case QMA_PIXFMT_YUV444P:
        vd.pData[0] = p, vd.pData[1] = p + w * h, vd.pData[2] = p + 2 * w * h;
        vd.nStride[0] = vd.nStride[1] = vd.nStride[2] = w;
        break;
    case QMA_PIXFMT_NV12:
        vd.pData[0] = p, vd.pData[1] = p + w * h;
        vd.nStride[0] = vd.nStride[1] = w;
        break;
    case QMA_PIXFMT_P010:
        vd.pData[0] = p, vd.pData[1] = p + 2 * w * h;
        vd.nStride[0] = vd.nStride[1] = 2 * w;
        break;
    default:  // packed RGBA
        vd.pData[0] = p, vd.nStride[0] = 4 * w;
        break;
    }
}

double psnrRgb(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& rgb)
{
    double se = 0;
    const size_t n = rgb.size() / 3;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(rgba[i * 4 + c]) - rgb[i * 3 + c];
            se += d * d;
        }
    const double mse = se / (n * 3);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

class TextureConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new gltest::TempDir;
        ffmpegOk = gltest::Run("command -v ffmpeg");
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
        if (!ffmpegOk)
            GTEST_SKIP() << "no ffmpeg program";
        glGenTextures(3, textures);
    }
    void TearDown() override
    {
        glDeleteTextures(3, textures);
        qmaGLClearError();
    }

    struct Picture {
        std::string name, ffFormat, range;
        std::vector<uint8_t> raw, rgb;
    };
    // One ffmpeg run makes every picture from testsrc2 and converts each back
    // to RGB with ffmpeg's own converter.
    static bool make(std::vector<Picture>& pics, int w, int h)
    {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        std::string graph = "[0]split=" + std::to_string(pics.size());
        for (size_t i = 0; i < pics.size(); ++i)
            graph += "[s" + std::to_string(i) + "]";
        std::string outs;
        for (size_t i = 0; i < pics.size(); ++i) {
            const std::string n = std::to_string(i), base = dir->path + "/" + pics[i].name;
            const Picture& p = pics[i];
            graph += ";[s" + n + "]scale=out_color_matrix=bt709:out_range=" + p.range + ",format=" + p.ffFormat +
                     ",split[r" + n + "][b" + n + "];[b" + n + "]scale=in_color_matrix=bt709:in_range=" + p.range +
                     ",format=rgb24[c" + n + "]";
            outs += " -map [r" + n + "] -frames:v 1 -f rawvideo " + base + ".raw";
            outs += " -map [c" + n + "] -frames:v 1 -f rawvideo " + base + ".rgb";
        }
        if (!gltest::Run("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=" + size +
                         ":rate=25:duration=0.04 -filter_complex \"" + graph + "\"" + outs))
            return false;
        for (auto& p : pics) {
            p.raw = gltest::ReadFile(dir->path + "/" + p.name + ".raw");
            p.rgb = gltest::ReadFile(dir->path + "/" + p.name + ".rgb");
            if (p.raw.empty() || p.rgb.size() != size_t(w) * h * 3)
                return false;
        }
        return true;
    }

    std::vector<uint8_t> convert(qmaVideoData& vd, int outW, int outH)
    {
        gltest::Target target(outW, outH);
        vd.nPosW = outW, vd.nPosH = outH;
        EXPECT_EQ(0, converter.rend(&vd, textures));
        return target.Read();  // srcRect given: row 0 is the picture's top row
    }

    static qmaVideoData record()
    {
        qmaVideoData vd{};
        vd.fSrcLeft = 0, vd.fSrcTop = 0, vd.fSrcRight = 1, vd.fSrcBottom = 1;
        vd.nColorSpace = AVCOL_SPC_BT709;
        vd.nColorRange = AVCOL_RANGE_MPEG;
        return vd;
    }

    static gltest::TempDir* dir;
    static bool ffmpegOk;
    TextureConvert converter;
    unsigned textures[3] = {0, 0, 0};
};
gltest::TempDir* TextureConversion::dir = nullptr;
bool TextureConversion::ffmpegOk = false;

TEST_F(TextureConversion, EveryFormatMatchesFfmpegsConversion)
{
    std::vector<Picture> pics = {{"yuv420p", "yuv420p", "tv"}, {"nv12", "nv12", "tv"}, {"p010", "p010le", "tv"},
                                 {"yuv444p", "yuv444p", "tv"}, {"rgba", "rgba", "tv"}, {"full", "yuv420p", "pc"}};
    const QMA_PIXFMT codes[] = {QMA_PIXFMT_YUV420P, QMA_PIXFMT_NV12, QMA_PIXFMT_P010,
                                QMA_PIXFMT_YUV444P, QMA_PIXFMT_RGBA, QMA_PIXFMT_YUV420P};
    ASSERT_TRUE(make(pics, kW, kH));
    for (size_t i = 0; i < pics.size(); ++i) {
        SCOPED_TRACE(pics[i].name);
        qmaVideoData vd = record();
        if (pics[i].range == "pc")
            vd.nColorRange = AVCOL_RANGE_JPEG;
        describe(vd, codes[i], kW, kH, pics[i].raw);
        EXPECT_GT(psnrRgb(convert(vd, kW, kH), pics[i].rgb), 35.0);
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(TextureConversion, FullRangeKeepsItsLevels)
{
    // Read as limited range, full-range black and white would be stretched past the ends.
    std::vector<uint8_t> raw(4 * 2 * 3 / 2, 128);
    for (int i = 0; i < 8; ++i)
        raw[i] = i < 4 ? 0 : 255;  // top row black, bottom row white
    qmaVideoData vd = record();
    vd.nColorRange = AVCOL_RANGE_JPEG;
    describe(vd, QMA_PIXFMT_YUV420P, 4, 2, raw);
    auto out = convert(vd, 4, 2);
    EXPECT_NEAR(0, out[0], 1);
    EXPECT_NEAR(255, out[16], 1);
    // Limited-range 16 and 235 give the same ends.
    for (int i = 0; i < 8; ++i)
        raw[i] = i < 4 ? 16 : 235;
    vd.nColorRange = AVCOL_RANGE_MPEG;
    out = convert(vd, 4, 2);
    EXPECT_NEAR(0, out[0], 1);
    EXPECT_NEAR(255, out[16], 1);
}

// An asymmetric 64x48 RGBA pattern and ffmpeg's turns of it, from one run.
TEST_F(TextureConversion, OrientationTagsAndCropMatchFfmpegTransforms)
{
    const struct {
        int tag;
        const char* filter;
    } cases[] = {
        {1, "transpose=cclock_flip"},
        {2, "transpose=clock_flip"},
        {3, "transpose=cclock"},
        {4, "transpose=clock"},
        {5, "hflip,vflip"},
        {6, "vflip"},
        {7, "hflip"},
        {0, "crop=32:48:16:0"},
    };
    const std::string pattern = dir->path + "/pattern.raw";
    std::string graph = "[0]format=rgba,split=9[p]";
    std::string outs = " -map [p] -frames:v 1 -f rawvideo " + pattern;
    for (int i = 0; i < 8; ++i)
        graph += "[s" + std::to_string(i) + "]";
    for (int i = 0; i < 8; ++i) {
        graph += ";[s" + std::to_string(i) + "]" + cases[i].filter + "[o" + std::to_string(i) + "]";
        outs += " -map [o" + std::to_string(i) + "] -frames:v 1 -f rawvideo " + dir->path + "/turn" +
                std::to_string(i) + ".raw";
    }
    ASSERT_TRUE(
        gltest::Run("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=64x48:rate=25:duration=0.04 -filter_complex \"" +
                    graph + "\"" + outs));
    std::vector<uint8_t> raw = gltest::ReadFile(pattern);
    ASSERT_EQ(64u * 48 * 4, raw.size());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(cases[i].filter);
        const auto expected = gltest::ReadFile(dir->path + "/turn" + std::to_string(i) + ".raw");
        qmaVideoData vd = record();
        vd.nPosTag = cases[i].tag;
        describe(vd, QMA_PIXFMT_RGBA, 64, 48, raw);
        int outW = 64, outH = 48;
        if (TextureConvert::checkSizeSwapped(cases[i].tag))
            std::swap(outW, outH);
        if (cases[i].tag == 0) {  // the source rectangle (0.25, 0, 0.75, 1) draws the middle half
            vd.fSrcLeft = 0.25f, vd.fSrcRight = 0.75f;
            outW = 32;
        }
        const auto got = convert(vd, outW, outH);
        ASSERT_EQ(expected.size(), got.size());
        EXPECT_TRUE(expected == got);
    }
}

TEST_F(TextureConversion, BinderFollowsTheFrameKeyAndBadInputIsRefused)
{
    std::vector<uint8_t> raw(64 * 48 * 4, 200);
    qmaVideoData vd = record();
    describe(vd, QMA_PIXFMT_RGBA, 64, 48, raw);
    convert(vd, 64, 48);
    const TextureBinder* first = converter.Binder();
    convert(vd, 64, 48);
    EXPECT_EQ(first, converter.Binder());
    EXPECT_EQ(2, first->BindCount());
    describe(vd, QMA_PIXFMT_RGBA, 32, 48, raw);
    convert(vd, 32, 48);
    EXPECT_NE(first, converter.Binder());

    unsigned none[3] = {0, 0, 0};
    EXPECT_EQ(-1, converter.rend(&vd, none));
    EXPECT_EQ(-1, converter.rend(nullptr, textures));
    // An unsupported format is logged and drawn anyway.
    vd.nPixFmt = QMA_PIXFMT_YUV420P10;
    EXPECT_EQ(0, converter.rend(&vd, textures));
}

TEST_F(TextureConversion, CpuConversionMatchesFfmpegsAndRefusesWhatItCannotDo)
{
    // The CPU (libyuv) conversion a software rasteriser uses: the same
    // picture, top row first, in the planar, full-range and NV12 layouts.
    std::vector<Picture> pics = {{"cpu420", "yuv420p", "tv"},
                                 {"cpufull", "yuv420p", "pc"},
                                 {"cpunv12", "nv12", "tv"},
                                 {"cpu444", "yuv444p", "tv"}};
    ASSERT_TRUE(make(pics, kW, kH));
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV444P};
    for (size_t i = 0; i < pics.size(); ++i) {
        SCOPED_TRACE(pics[i].name);
        AVFrame* f = av_frame_alloc();
        f->format = formats[i];
        f->width = kW, f->height = kH;
        f->colorspace = AVCOL_SPC_BT709;
        f->color_range = pics[i].range == "pc" ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        uint8_t* p = pics[i].raw.data();
        f->data[0] = p, f->linesize[0] = kW;
        if (formats[i] == AV_PIX_FMT_NV12) {
            f->data[1] = p + kW * kH, f->linesize[1] = kW;
        } else {
            const int cw = formats[i] == AV_PIX_FMT_YUV444P ? kW : kW / 2,
                      ch = formats[i] == AV_PIX_FMT_YUV444P ? kH : kH / 2;
            f->data[1] = p + kW * kH, f->data[2] = p + kW * kH + cw * ch;
            f->linesize[1] = f->linesize[2] = cw;
        }
        gltest::Target target(kW, kH);
        const int r = converter.uploadOnCpu(f, kW, kH, target.tex);
        if (formats[i] == AV_PIX_FMT_YUV444P) {
            EXPECT_EQ(QMA_ERR_NOTIMPL, r);  // the program converts those
        } else {
            ASSERT_EQ(0, r);
            const std::vector<uint8_t> rgba = target.Read();
            EXPECT_GT(psnrRgb(rgba, pics[i].rgb), 30.0);  // ffmpeg interpolates chroma, libyuv repeats it
            // What an export does with it: back to BT.709 limited-range YUV, which
            // gives the picture's own luma again (a wrong matrix or range would not).
            AVFrame* back = qmaNewFrame(kW, kH, AV_PIX_FMT_YUV420P, 32);
            qmaRgbaToYuv420Bt709(rgba.data(), kW * 4, kW, kH, back);
            double se = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    double want = p[y * kW + x];
                    if (f->color_range == AVCOL_RANGE_JPEG)
                        want = 16 + want * 219 / 255;
                    const double d = back->data[0][y * back->linesize[0] + x] - want;
                    se += d * d;
                }
            av_frame_free(&back);
            EXPECT_GT(10 * std::log10(255.0 * 255.0 / (se / (kW * kH) + 1e-9)), 40.0);
        }
        if (formats[i] == AV_PIX_FMT_NV12) {
            gltest::Target half(kW / 2, kH / 2);
            EXPECT_EQ(QMA_ERR_NOTIMPL, converter.uploadOnCpu(f, kW / 2, kH / 2, half.tex));
        }
        av_frame_free(&f);
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST(TextureConvertFormats, AnswersWhichFormatsItDraws)
{
    const struct {
        AVPixelFormat f;
        int expect;
    } cases[] = {
        {AV_PIX_FMT_NV12, 0},
        {AV_PIX_FMT_YUV420P, 0},
        {AV_PIX_FMT_P010LE, 0},
        {AV_PIX_FMT_BGRA, 0},
        {AV_PIX_FMT_YUVJ444P, 0},
        {AV_PIX_FMT_YUV422P, QMA_ERR_UPEND},
        {AV_PIX_FMT_YUV420P10LE, QMA_ERR_UPEND},
        {AV_PIX_FMT_GRAY8, QMA_ERR_UPEND},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expect, TextureConvert::querryPixfmt(c.f)) << c.f;
    for (int tag = 0; tag <= 8; ++tag)
        EXPECT_EQ(tag >= 1 && tag <= 4, TextureConvert::checkSizeSwapped(tag));
}

}  // namespace

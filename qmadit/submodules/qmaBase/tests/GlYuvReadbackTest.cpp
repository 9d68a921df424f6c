// The export's two colour conversions of the canvas, on the GPU and on the
// CPU: an RGBA picture becomes BT.709 limited-range YUV 4:2:0, top row first,
// whether the frame's strides match the packed layout or not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "GlTestContext.h"
#include "codec/CFFMpegVideoEnc.h"
#include "codec/GlYuvReadback.h"

namespace {

uint8_t clip8(double v) { return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, v)))); }

TEST(CanvasToYuv, GpuAndCpuMatchBt709LimitedRangeWithBoxChroma)
{
    if (!gltest::Acquire())
        GTEST_SKIP() << "no OpenGL 3.3 core context";
    // 64 x 48 frames have the packed strides; 62 x 46 ones are padded.
    for (bool gpu : {true, false})
        for (auto size : {std::pair<int, int>{64, 48}, std::pair<int, int>{62, 46}}) {
            const int w = size.first, h = size.second;
            std::vector<uint8_t> rgba((size_t)w * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = &rgba[((size_t)y * w + x) * 4];
                    p[0] = (uint8_t)(x * 4), p[1] = (uint8_t)(y * 5), p[2] = (uint8_t)((x * y) & 0xff), p[3] = 255;
                }
            GLuint tex = 0;
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

            AVFrame* f = av_frame_alloc();
            f->format = AV_PIX_FMT_YUV420P;
            f->width = w;
            f->height = h;
            ASSERT_EQ(av_frame_get_buffer(f, 32), 0);
            GlYuvReadback reader;
            if (gpu)
                ASSERT_EQ(reader.Read(tex, w, h, f), 0) << w << "x" << h;
            else
                qmaRgbaToYuv420Bt709(rgba.data(), w * 4, w, h, f);

            auto luma = [&](int x, int y, double* r, double* g, double* b) {
                const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
                *r = p[0] / 255.0, *g = p[1] / 255.0, *b = p[2] / 255.0;
                return 0.2126 * *r + 0.7152 * *g + 0.0722 * *b;
            };
            int worst = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    double r, g, b;
                    const uint8_t want = clip8(16 + 219 * luma(x, y, &r, &g, &b));
                    worst = std::max(worst, std::abs(int(f->data[0][(size_t)y * f->linesize[0] + x]) - want));
                }
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w / 2; ++x) {
                    double sr = 0, sg = 0, sb = 0;
                    for (int k = 0; k < 4; ++k) {
                        double r, g, b;
                        luma(2 * x + (k & 1), 2 * y + (k >> 1), &r, &g, &b);
                        sr += r / 4, sg += g / 4, sb += b / 4;
                    }
                    const double yl = 0.2126 * sr + 0.7152 * sg + 0.0722 * sb;
                    const uint8_t cb = clip8(128 + 224 * (sb - yl) / 1.8556),
                                  cr = clip8(128 + 224 * (sr - yl) / 1.5748);
                    worst = std::max(worst, std::abs(int(f->data[1][(size_t)y * f->linesize[1] + x]) - cb));
                    worst = std::max(worst, std::abs(int(f->data[2][(size_t)y * f->linesize[2] + x]) - cr));
                }
            EXPECT_LE(worst, 1) << (gpu ? "GPU " : "CPU ") << w << "x" << h;

            // Odd sizes and other formats are left to the caller's CPU path.
            f->format = AV_PIX_FMT_NV12;
            EXPECT_EQ(reader.Read(tex, w, h, f), -1);
            EXPECT_EQ(reader.Read(tex, w - 1, h, f), -1);
            av_frame_free(&f);
            glDeleteTextures(1, &tex);
        }
}

}  // namespace

// Software frame drawing: blending rules, shapes, lines, overlays, frames
// and the small helpers.
#include <gtest/gtest.h>

#include <chrono>

#include "draw/qmaFrameDraw.h"

namespace {

struct Frame {
    AVFrame* f;
    Frame(int w, int h, uint32_t fill = 0xFF000000u, AVPixelFormat fmt = AV_PIX_FMT_RGBA)
    {
        f = qmaNewFrame(w, h, fmt, 32);
        if (fmt == AV_PIX_FMT_RGBA)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    px(x, y) = fill;
    }
    ~Frame() { av_frame_free(&f); }
    uint32_t& px(int x, int y) { return reinterpret_cast<uint32_t*>(f->data[0] + y * f->linesize[0])[x]; }
    int count(uint32_t c)
    {
        int n = 0;
        for (int y = 0; y < f->height; ++y)
            for (int x = 0; x < f->width; ++x)
                n += px(x, y) == c;
        return n;
    }
};

const uint32_t kBlack = 0xFF000000u;
const uint32_t kRed = 0xFF0000FFu;

}  // namespace

TEST(FrameDraw, PackedRectanglesAndColourByteOrder)
{
    tagRECT rc{1, 2, 3, 4};
    EXPECT_EQ(0x0001000200030004LL, qmaRect2Long(&rc));
    tagRECT back{};
    EXPECT_EQ(0, qmaLong2Rect(&back, 0x0001000200030004LL));
    EXPECT_EQ(1, back.left);
    EXPECT_EQ(2, back.top);
    EXPECT_EQ(3, back.right);
    EXPECT_EQ(4, back.bottom);
    EXPECT_EQ(0, qmaRect2Long(nullptr));
    EXPECT_EQ(QMA_ERR_POINTER, qmaLong2Rect(nullptr, 5));
    EXPECT_EQ(0xFF785634u, qmaConvertColor(0x12345678u));
    EXPECT_EQ(0x12785634u, qmaConvertAlphaColor(0x12345678u));

    qmaRectOffset(&rc, 1, 1);
    EXPECT_EQ(2, rc.left);
    EXPECT_EQ(2, rc.right);
    qmaRectMove(&rc, 10, 20);
    EXPECT_EQ(12, rc.left);
    EXPECT_EQ(23, rc.top);
    RECTF f;
    qmaResetRectF(&f);
    EXPECT_EQ(1.0f, f.right);
}

TEST(FrameDraw, BlendingRules)
{
    const uint32_t d = 0xFF646464u;  // grey 100
    EXPECT_EQ(0xFF0000FFu, qmaMergeAlphaColor(d, 0xFF0000FFu));
    uint32_t half = qmaMergeAlphaColor(d, 0x800000FFu);  // alpha 128
    const float a = float(128 / 255.0);
    EXPECT_EQ(int(255 * a + 100 * (1 - a)), int(half & 0xFF));
    EXPECT_EQ(int(100 * (1 - a)), int((half >> 8) & 0xFF));
    EXPECT_EQ(0xFFu, half >> 24);
    // Coverage with a fully transparent colour darkens towards black.
    uint32_t dark = qmaMergeAlphaColor(0xFFC8C8C8u, 0x00FFFFFFu, 0.5f);
    EXPECT_EQ(0xFF646464u, dark);

    // Overlays skip alpha 0 and copy alpha 255.
    Frame dst(4, 4, d), src(2, 1, 0);
    src.px(0, 0) = 0x000000FFu;
    src.px(1, 0) = kRed;
    tagRECT at{1, 1, 0, 0};
    ASSERT_EQ(0, qmaFrameMerge(dst.f, src.f, &at));
    EXPECT_EQ(d, dst.px(1, 1));
    EXPECT_EQ(kRed, dst.px(2, 1));
}

TEST(FrameDraw, RoundedShapesAndDiscs)
{
    {
        Frame fr(20, 10);
        tagRECT rc{2, 2, 12, 8};
        ASSERT_EQ(0, qmaFrameFillArc(fr.f, kRed, &rc, 0));  // radius 0: the whole rectangle
        EXPECT_EQ(60, fr.count(kRed));
    }
    {
        Frame fr(20, 20);
        tagRECT rc{0, 0, 20, 20};
        ASSERT_EQ(0, qmaFrameFillArc(fr.f, kRed, &rc, 8));
        EXPECT_EQ(kBlack, fr.px(0, 0));  // the corner stays outside
        EXPECT_EQ(kRed, fr.px(10, 10));
        EXPECT_EQ(kRed, fr.px(10, 0));
        BorderRadius br{8, 0, 0, 0};
        Frame fr2(20, 20);
        ASSERT_EQ(0, qmaFrameFillArc(fr2.f, kRed, &rc, br));
        EXPECT_EQ(kBlack, fr2.px(0, 0));
        EXPECT_EQ(kRed, fr2.px(19, 0));
    }
    {
        Frame fr(10, 10);
        ASSERT_EQ(0, qmaFrameDrawCircle(fr.f, kRed, 3, 3, 1));
        EXPECT_EQ(1, 100 - fr.count(kBlack));
        EXPECT_NE(kBlack, fr.px(3, 3));
        Frame fr5(10, 10);
        ASSERT_EQ(0, qmaFrameDrawCircle(fr5.f, kRed, 0, 0, 5));  // radius 2
        EXPECT_EQ(kRed, fr5.px(2, 2));
        EXPECT_LT(int(fr5.px(0, 0) & 0xFF), 128);  // anti-aliased corner: partly covered
        EXPECT_EQ(kBlack, fr5.px(5, 2));
    }
    {
        // Corner radius smaller than the width by 1.41 or more: solid inside
        // the outer rounded edge.
        Frame fr(20, 20);
        tagRECT rc{0, 0, 20, 20};
        ASSERT_EQ(0, qmaFrameDrawBorder(fr.f, kRed, &rc, 3, 5));
        EXPECT_EQ(kRed, fr.px(10, 10));
        EXPECT_EQ(kRed, fr.px(5, 10));
        EXPECT_LT(int(fr.px(0, 0) & 0xFF), 64);
        Frame thin(20, 20);
        ASSERT_EQ(0, qmaFrameDrawBorder(thin.f, kRed, &rc, 6, 2));
        EXPECT_EQ(kBlack, thin.px(10, 10));  // hollow
        EXPECT_EQ(kRed, thin.px(10, 0));
        EXPECT_EQ(kRed, thin.px(0, 10));
    }
    Frame yuv(8, 8, 0, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameFillArc(yuv.f, kRed, nullptr, 2));
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameFill(nullptr, kRed, nullptr));
}

TEST(FrameDraw, FillClipsAndRefusesOutsideStart)
{
    Frame fr(10, 10);
    tagRECT over{8, 8, 20, 20};
    ASSERT_EQ(0, qmaFrameFill(fr.f, kRed, &over));
    EXPECT_EQ(4, fr.count(kRed));
    tagRECT outside{10, 0, 12, 2};
    EXPECT_EQ(QMA_ERR_STATUS, qmaFrameFill(fr.f, kRed, &outside));
    tagRECT negative{-1, 0, 2, 2};
    EXPECT_EQ(QMA_ERR_STATUS, qmaFrameFill(fr.f, kRed, &negative));
}

TEST(FrameDraw, Lines)
{
    Frame fr(20, 20);
    EXPECT_EQ(QMA_ERR_POINTER, qmaDrawLine(fr.f, 3, 3, 3, 3, kRed, 1));
    EXPECT_EQ(QMA_ERR_POINTER, qmaDrawLine(fr.f, 3, 3, 21, 3, kRed, 1));
    ASSERT_EQ(0, qmaDrawLine(fr.f, 4, 10, 4, 5, kRed, 1));
    EXPECT_EQ(5, fr.count(kRed));
    for (int y = 5; y < 10; ++y)
        EXPECT_EQ(kRed, fr.px(4, y));
    EXPECT_EQ(kBlack, fr.px(4, 10));

    Frame diag(20, 20);
    ASSERT_EQ(0, qmaDrawLine(diag.f, 0, 0, 10, 10, kRed, 1));
    EXPECT_EQ(kRed, diag.px(5, 5));
    EXPECT_EQ(kBlack, diag.px(5, 0));

    // A long, nearly flat line finishes quickly and stays in the frame.
    Frame wide(4000, 4);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(0, qmaDrawLine(wide.f, 0, 0, 4000, 1, kRed, 3));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(kRed, wide.px(100, 0));

    Frame rect(20, 20);
    tagRECT rr{2, 2, 12, 12};
    ASSERT_EQ(0, qmaDrawRect(rect.f, &rr, kRed, 1));
    EXPECT_EQ(kRed, rect.px(2, 5));
    EXPECT_EQ(kRed, rect.px(5, 2));
    EXPECT_EQ(kRed, rect.px(11, 5));
    EXPECT_EQ(kRed, rect.px(5, 11));
    EXPECT_EQ(kBlack, rect.px(6, 6));
    tagRECT back{5, 5, 4, 8};
    EXPECT_EQ(QMA_ERR_STATUS, qmaDrawLine(rect.f, &back, kRed, 1));

    Frame dot(10, 10);
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameDrawDot(dot.f, 1, 1, 2, kRed));
    ASSERT_EQ(0, qmaFrameDrawDot(dot.f, 5, 5, 2, kRed));
    EXPECT_EQ(kRed, dot.px(5, 5));
    EXPECT_EQ(kBlack, dot.px(8, 8));
}

TEST(FrameDraw, OverlayChecks)
{
    Frame dst(10, 10), src(4, 4, kRed);
    src.f->crop_left = 8;
    src.f->crop_top = 8;
    tagRECT part{0, 0, 4, 4};
    EXPECT_EQ(QMA_ERR_FAILED, qmaFrameMergePart(dst.f, src.f, &part));
    EXPECT_EQ(0, dst.count(kRed));
    src.f->crop_left = 2;
    src.f->crop_top = 2;
    tagRECT half{0, 0, 2, 4};
    ASSERT_EQ(0, qmaFrameMergePart(dst.f, src.f, &half));
    EXPECT_EQ(8, dst.count(kRed));

    Frame big(20, 20, kRed);
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameMerge(dst.f, big.f, nullptr));
    Frame d2(10, 10);
    tagRECT ov{-2, -2, 10, 10};
    ASSERT_EQ(0, qmaFrameMergeOverflow(d2.f, src.f, &ov));
    EXPECT_EQ(4, d2.count(kRed));
    tagRECT bad{0, 0, 11, 10};
    EXPECT_EQ(QMA_ERR_FAILED, qmaFrameMergeOverflow(d2.f, src.f, &bad));
    tagRECT away{12, 0, 0, 0};
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameMerge(d2.f, src.f, &away));

    Frame d3(10, 10);
    d3.f->crop_left = 3;
    d3.f->crop_top = 3;
    ASSERT_EQ(0, qmaFrameMergeArc(src.f, d3.f, 0));
    EXPECT_EQ(16, d3.count(kRed));
}

TEST(FrameDraw, RotateCopyAndViews)
{
    Frame src(4, 2);
    src.px(0, 0) = kRed;
    Frame wrong(4, 2);
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameRotate(src.f, wrong.f, 90));
    Frame dst(2, 4);
    ASSERT_EQ(0, qmaFrameRotate(src.f, dst.f, 90));
    EXPECT_EQ(kRed, dst.px(1, 0));  // top-left turns to top-right
    Frame same(4, 2);
    ASSERT_EQ(0, qmaFrameRotate(src.f, same.f, 0));
    EXPECT_EQ(kRed, same.px(0, 0));
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameRotate(src.f, dst.f, 45));

    AVFrame* clone = nullptr;
    ASSERT_EQ(0, qmaFrameClone(src.f, &clone));
    EXPECT_EQ(kRed, reinterpret_cast<uint32_t*>(clone->data[0])[0]);
    av_frame_free(&clone);

    Frame big(10, 10);
    big.px(3, 2) = kRed;
    AVFrame* view = av_frame_alloc();
    ASSERT_EQ(0, qmaFrameResz(big.f, 3, 2, 20 > 10 ? 10 : 20, 10, view));
    EXPECT_EQ(7, view->width);
    EXPECT_EQ(8, view->height);
    EXPECT_EQ(kRed, reinterpret_cast<uint32_t*>(view->data[0])[0]);
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameResz(big.f, -1, 0, 2, 2, view));
    av_frame_free(&view);

    Frame child(2, 2);
    tagRECT at{3, 2, 0, 0};
    ASSERT_EQ(0, qmaFrameCopyPrnt(big.f, child.f, &at));
    EXPECT_EQ(kRed, child.px(0, 0));
    tagRECT off{9, 9, 0, 0};
    EXPECT_EQ(QMA_ERR_POINTER, qmaFrameCopyPrnt(big.f, child.f, &off));
}

TEST(FrameDraw, FrameAndRecordRoundTrip)
{
    Frame fr(16, 8, kRed, AV_PIX_FMT_YUVJ420P);
    fr.f->pts = 1234;
    fr.f->crop_left = 5;
    fr.f->crop_bottom = 7;
    fr.f->colorspace = AVCOL_SPC_BT709;
    qmaVideoData rec{};
    ASSERT_EQ(0, qmaFrame2VideoData(fr.f, &rec, true));
    EXPECT_EQ(QMA_PIXFMT_YUVJ420P, rec.nPixFmt);
    EXPECT_EQ(AVCOL_RANGE_JPEG, rec.nColorRange);
    EXPECT_EQ(1234, rec.llTime);
    EXPECT_EQ(5, rec.nPosX);
    EXPECT_EQ(7, rec.nPosH);
    EXPECT_EQ(AVCOL_SPC_BT709, rec.nColorSpace);
    EXPECT_EQ(fr.f->data[1], rec.pData[1]);
    AVFrame* back = av_frame_alloc();
    ASSERT_EQ(0, qmaFrame2VideoData(back, &rec, false));
    EXPECT_EQ(AV_PIX_FMT_YUVJ420P, back->format);
    EXPECT_EQ(16, back->width);
    EXPECT_EQ(fr.f->linesize[0], back->linesize[0]);
    EXPECT_EQ(1234, back->pts);
    back->data[0] = back->data[1] = back->data[2] = nullptr;
    av_frame_free(&back);
}

TEST(FrameDraw, MediaKindsByExtension)
{
    const struct {
        const char* path;
        int item, file;
    } cases[] = {
        {"/a/b.mp4", 1, 1}, {"clip.FLV", 1, 1}, {"pic.JPG", 1, 3},     {"x.png", 1, 3},
        {"s.flac", 2, 2},   {"s.Mp3", 2, 2},    {"v.webm", 1, 1},      {"v.mpeg4", 0, 0},
        {"noext", 0, 0},    {"dot.", 1, 1},     {"/dir.d/file", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.item, qmaGetItemType(c.path)) << c.path;
        EXPECT_EQ(c.file, qmaGetFileType(c.path)) << c.path;
    }
    EXPECT_EQ(0, qmaGetFileType(nullptr));
}

#include <gtest/gtest.h>

#include <vector>

#include "BFrameImage.h"

namespace {
// A frame of 0xffRRGGBB words: left half red, right half blue.
std::vector<uint32_t> TwoColourFrame(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = x < w / 2 ? 0xffff0000u : 0xff0000ffu;
    return px;
}
}  // namespace

TEST(TimelineFrameImage, OwnSizeKeepsPixelsInBgr888)
{
    auto px = TwoColourFrame(64, 36);
    QImage img = BFrameImageFromRgb32(reinterpret_cast<const uint8_t*>(px.data()), 64, 36, 0, 0);
    px.assign(px.size(), 0);  // the image must not share the engine's buffer
    ASSERT_EQ(img.format(), QImage::Format_BGR888);
    EXPECT_EQ(img.size(), QSize(64, 36));
    EXPECT_EQ(img.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(60, 30), QColor(0, 0, 255));
    // BGR888 lays out blue, green, red.
    EXPECT_EQ(img.constScanLine(0)[0], 0);
    EXPECT_EQ(img.constScanLine(0)[2], 255);
}

TEST(TimelineFrameImage, ScalesIntoTheBoxKeepingTheAspectRatio)
{
    struct Case {
        int w, h;
        QSize expected;
    };
    const Case cases[] = {
        {32, 32, QSize(32, 18)}, {0, 18, QSize(32, 18)}, {128, 0, QSize(64, 36)}, {128, 72, QSize(128, 72)}};
    auto px = TwoColourFrame(64, 36);
    for (const Case& c : cases) {
        QImage img = BFrameImageFromRgb32(reinterpret_cast<const uint8_t*>(px.data()), 64, 36, c.w, c.h);
        EXPECT_EQ(img.size(), c.expected) << c.w << "x" << c.h;
        EXPECT_EQ(img.format(), QImage::Format_BGR888);
    }
    EXPECT_TRUE(BFrameImageFromRgb32(nullptr, 64, 36, 0, 0).isNull());
}

// Mask shapes and the mask item's settings, on the CPU: the rasters of the
// built-in shapes, the even-odd fill of outlines, pictures from files and
// bytes (and what is refused), the mask item's parameter rules and
// placement, copies of point and picture masks, and the colour windows of
// the cutout and the video mask.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "MediaTestUtil.h"
#include "movie/CItemMask.h"
#include "movie/CItemMaskImage.h"
#include "movie/CItemMaskVideo.h"
#include "movie/CItemVideoCutout.h"
#include "movie/CutoutKey.h"

namespace {

constexpr uint32_t kCover = 0xFFFFFFFFu;

uint32_t at(const AVFrame* f, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(f->data[0] + size_t(y) * f->linesize[0])[x];
}

// Covered pixels of a raster.
size_t covered(const AVFrame* f)
{
    size_t n = 0;
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x)
            n += at(f, x, y) != 0;
    return n;
}

// A shape generator drawing one type at a size.
struct Shape {
    CItemMaskImage gen{nullptr};
    Shape(int type, int w, int h, void* data = nullptr, int length = 0)
    {
        gen.SetVideoSize(w, h);
        result = gen.SetMaskType(type, true, data, length);
    }
    const AVFrame* raster() const { return gen.Raster(); }
    int result = 0;
};

std::vector<qmaPoint> points(std::initializer_list<std::pair<float, float>> xy)
{
    std::vector<qmaPoint> out;
    for (auto& p : xy)
        out.push_back({p.first, p.second, 0});
    return out;
}

std::string pngFile(int w, int h)
{
    return mediatest::Make("mask-" + std::to_string(w) + "x" + std::to_string(h) + ".png",
                           "-f lavfi -i color=white:size=" + std::to_string(w) + "x" + std::to_string(h) +
                               " -frames:v 1 -pix_fmt rgba");
}

// The owner a mask takes its size from.
struct Owner : CItemBase {
    Owner(int w, int h) : CItemBase(nullptr, nullptr)
    {
        videoWidth = w;
        videoHeight = h;
    }
};

}  // namespace

TEST(MaskShapes, BuiltInShapesCoverTheirRowsAndCorners)
{
    {
        Shape line(1, 8, 5);  // rows 0 and 1 of 5
        ASSERT_NE(line.raster(), nullptr);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(at(line.raster(), 3, y), y < 2 ? kCover : 0u) << "line row " << y;
    }
    {
        Shape twin(2, 8, 8);  // rows 2 to 6 of 8
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(at(twin.raster(), 0, y), y >= 2 && y <= 6 ? kCover : 0u) << "twin row " << y;
    }
    {
        // Rectangle on 1920 x 1080: a 1080 square; rounding 50 gives corners of radius 270.
        CItemMaskImage rect(nullptr);
        rect.SetVideoSize(1920, 1080);
        rect.maskAngle = 50;
        ASSERT_EQ(rect.SetMaskType(3, true, nullptr, 0), 0);
        ASSERT_EQ(rect.Raster()->width, 1080);
        ASSERT_EQ(rect.Raster()->height, 1080);
        EXPECT_EQ(at(rect.Raster(), 60, 60), 0u) << "outside the rounded corner";
        EXPECT_EQ(at(rect.Raster(), 200, 200), kCover) << "inside the rounded corner";
        EXPECT_EQ(at(rect.Raster(), 0, 540), kCover);
        EXPECT_EQ(at(rect.Raster(), 540, 0), kCover);
    }
    {
        // Circle on a portrait 1080 x 1920 mask: side 607, disc of diameter 599 from (4, 4).
        Shape circle(4, 1080, 1920);
        ASSERT_EQ(circle.raster()->width, 607);
        EXPECT_EQ(at(circle.raster(), 1, 303), 0u);
        EXPECT_EQ(at(circle.raster(), 303, 303), kCover);
        EXPECT_EQ(at(circle.raster(), 10, 10), 0u);
    }
    for (int type : {5, 6}) {
        Shape s(type, 640, 360);
        const AVFrame* r = s.raster();
        ASSERT_NE(r, nullptr);
        EXPECT_NE(at(r, r->width / 2, r->height / 2), 0u) << "centre of type " << type;
        EXPECT_EQ(at(r, 1, r->height - 2), 0u) << "corner of type " << type;
    }
    {
        auto two = points({{0.1f, 0.1f}, {0.9f, 0.9f}});
        Shape poly(110, 32, 18, &two);
        EXPECT_EQ(covered(poly.raster()), 32u * 18u) << "two points cover everything";
    }
    Shape unknown(7, 32, 18);
    EXPECT_EQ(unknown.result, QMA_ERR_UPEND);
}

TEST(MaskShapes, ReverseTurnsShapeAndOutlineOff)
{
    CItemMaskImage star(nullptr);
    star.SetVideoSize(640, 360);
    star.maskReverse = true;
    ASSERT_EQ(star.SetMaskType(6, true, nullptr, 0), 0);
    EXPECT_EQ(at(star.Raster(), 180, 180), 0u) << "the star is cut out";
    EXPECT_EQ(at(star.Raster(), 1, 358), kCover) << "its surroundings are covered";

    Shape heart(5, 640, 360);
    const AVFrame* r = heart.raster();
    int ox = -1, oy = -1;
    for (int y = 0; y < r->height && ox < 0; ++y)
        for (int x = 0; x < r->width; ++x)
            if (at(r, x, y) == 0xff000088u) {
                ox = x, oy = y;
                break;
            }
    ASSERT_GE(ox, 0) << "the heart keeps its outline colour";
    heart.gen.SetParam(0x10077, 1, 0, nullptr);
    EXPECT_EQ(at(heart.raster(), ox, oy), 0u) << "the outline is not covered when reversed";
}

TEST(MaskShapes, EvenOddFillOfPolygons)
{
    // A square: inside covered, outside not, including a region whose row has
    // no outline to its left.
    auto square = points({{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}});
    Shape sq(110, 100, 100, &square);
    EXPECT_EQ(at(sq.raster(), 50, 50), kCover);
    EXPECT_EQ(at(sq.raster(), 10, 50), 0u);
    EXPECT_EQ(at(sq.raster(), 90, 50), 0u);
    EXPECT_EQ(at(sq.raster(), 50, 90), 0u);

    // A triangle along the top and left borders: the region right of its top
    // edge (first met on row 0, right of an outline run it only touches)
    // stays outside.
    auto corner = points({{0, 0}, {0.5f, 0}, {0, 0.5f}});
    Shape tri(110, 100, 100, &corner);
    EXPECT_EQ(at(tri.raster(), 10, 10), kCover);
    EXPECT_EQ(at(tri.raster(), 90, 90), 0u);
    EXPECT_EQ(at(tri.raster(), 80, 10), 0u);
    EXPECT_LT(covered(tri.raster()), 100u * 100u / 2);

    // Points on the right and bottom borders (1.0) lie on the last column and
    // row: the outline is drawn there.
    auto right = points({{0.5f, 0.5f}, {1, 0}, {1, 1}});
    Shape arrow(110, 100, 100, &right);
    EXPECT_EQ(at(arrow.raster(), 99, 50), kCover);
    EXPECT_EQ(at(arrow.raster(), 99, 0), kCover) << "corner vertex on the last column";
    EXPECT_EQ(at(arrow.raster(), 60, 50), kCover);
    EXPECT_EQ(at(arrow.raster(), 40, 50), 0u);
    EXPECT_EQ(at(arrow.raster(), 60, 20), 0u);
    auto bottom = points({{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 1}});
    Shape down(110, 100, 100, &bottom);
    EXPECT_EQ(at(down.raster(), 50, 99), kCover);
    EXPECT_EQ(at(down.raster(), 50, 70), kCover);
    EXPECT_EQ(at(down.raster(), 20, 99), 0u);
}

TEST(MaskShapes, PicturesAreDecodedOnlyFromRegularBoundedPngs)
{
    const std::string png = pngFile(40, 30);
    ASSERT_FALSE(png.empty());
    std::string path = png;
    Shape file(100, 320, 180, &path[0]);
    ASSERT_EQ(file.result, 0);
    EXPECT_EQ(file.raster()->width, 40);
    EXPECT_EQ(covered(file.raster()), 40u * 30u);

    std::vector<uint8_t> bytes = mediatest::ReadAll(png);
    Shape data(102, 320, 180, bytes.data(), int(bytes.size()));
    ASSERT_EQ(data.result, 0);
    EXPECT_EQ(data.raster()->height, 30);
    unsigned char* back = nullptr;
    EXPECT_EQ(data.gen.GetMaskData(&back), int(bytes.size()));
    EXPECT_EQ(std::memcmp(back, bytes.data(), bytes.size()), 0);

    Shape none(102, 32, 18);
    EXPECT_EQ(covered(none.raster()), 32u * 18u) << "no bytes: fully covering";

    // Refused: a folder, a pipe (never opened, so nothing blocks), bytes cut
    // short, and a header that claims more than 8192 pixels across.
    std::string folder = mediatest::TempDir();
    const std::string fifo = mediatest::TempDir() + "/mask.fifo";
    mkfifo(fifo.c_str(), 0600);
    std::string pipe = fifo;
    std::vector<uint8_t> huge(bytes);
    huge[16] = 0, huge[17] = 0, huge[18] = 0x23, huge[19] = 0x29;  // width 9001
    const std::string hugeFile = mediatest::TempDir() + "/huge.png";
    mediatest::WriteAll(hugeFile, huge);
    std::string hugePath = hugeFile;
    struct Bad {
        int type;
        void* data;
        int length;
    } bad[] = {{100, &folder[0], 0},
               {100, &pipe[0], 0},
               {100, &hugePath[0], 0},
               {102, bytes.data(), int(bytes.size()) / 2},
               {102, huge.data(), int(huge.size())}};
    for (const Bad& b : bad) {
        Shape s(b.type, 320, 180, b.data, b.length);
        EXPECT_EQ(s.result, QMA_ERR_FAILED) << b.type << " " << b.length;
        EXPECT_EQ(s.raster(), nullptr);
    }
}

TEST(MaskItem, SettingsFollowTheMaskType)
{
    Owner owner(1920, 1080);
    CItemMask mask(nullptr, &owner, nullptr, 3);
    ASSERT_EQ(mask.SetMaskType(3, true, nullptr, 0), 0);
    // A rectangle on a 16:9 frame: the square raster is stretched back to the
    // frame's aspect and starts at 1080 / 1920 of it.
    EXPECT_FLOAT_EQ(mask.scale.x, 0.5625f);
    EXPECT_FLOAT_EQ(mask.fitScale.x, 0.5625f);
    EXPECT_NEAR(mask.aspectX, 1920.f / 1080.f, 1e-5);
    CItemMaskBase* shape = mask.maskShape;
    EXPECT_EQ(mask.SetMaskType(3, true, nullptr, 0), 0);
    EXPECT_EQ(mask.maskShape, shape) << "the same built-in type changes nothing";

    struct Case {
        int id, value, result;
    } cases[] = {{0x10076, 101, QMA_ERR_POINTER},
                 {0x10076, -1, QMA_ERR_POINTER},
                 {0x10076, 40, 0},
                 {0x10078, 101, QMA_ERR_POINTER},
                 {0x10078, 30, 0},
                 {0x10077, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(mask.SetParam(c.id, c.value, 0, nullptr), c.result) << std::hex << c.id;
    int v = 0;
    mask.GetParam(0x10076, &v, nullptr, nullptr);
    EXPECT_EQ(v, 40);
    EXPECT_TRUE(mask.maskShape->maskReverse);
    const AVFrame* raster = mask.maskShape->Raster();
    EXPECT_EQ(mask.SetParam(0x10077, 1, 0, nullptr), 0);
    EXPECT_EQ(mask.maskShape->Raster(), raster) << "reverse again: not drawn again";

    ASSERT_EQ(mask.SetMaskType(4, true, nullptr, 0), 0);
    EXPECT_EQ(mask.SetParam(0x10078, 10, 0, nullptr), QMA_ERR_STATUS) << "rounding is for rectangles";
    ASSERT_EQ(mask.SetMaskType(2, true, nullptr, 0), 0);
    float s[2] = {3, 0.25f};
    EXPECT_EQ(mask.SetParam(0x10038, 100, 0, s), QMA_ERR_STATUS);
    EXPECT_FLOAT_EQ(mask.scale.x, 10.f) << "a twin band keeps its length";
    EXPECT_FLOAT_EQ(mask.scale.y, 0.25f);

    ASSERT_EQ(mask.SetMaskType(0, true, nullptr, 0), 0);
    EXPECT_EQ(mask.maskShape, nullptr);
    EXPECT_EQ(mask.maskBlur, 0);
    EXPECT_FALSE(mask.maskReverse);
    EXPECT_FLOAT_EQ(mask.scale.y, 1.f);
    EXPECT_EQ(mask.SetParam(0x10076, 10, 0, nullptr), QMA_ERR_STATUS);
    EXPECT_EQ(mask.SetParam(0x10037, 100, 0, s), QMA_ERR_STATUS);

    EXPECT_EQ(mask.SetMaskType(1000, true, nullptr, 0), QMA_ERR_STATUS) << "a video mask has no raster";
    EXPECT_TRUE(mask.HasShape());
    EXPECT_EQ(mask.SetMaskType(9, true, nullptr, 0), QMA_ERR_UPEND);
}

TEST(MaskItem, CopiesKeepPointsPicturesAndKeys)
{
    Owner owner(320, 180), other(320, 180);
    auto tri = points({{0.1f, 0.1f}, {0.9f, 0.2f}, {0.5f, 0.9f}});
    std::vector<uint8_t> png = mediatest::ReadAll(pngFile(16, 9));
    ASSERT_FALSE(png.empty());
    struct Case {
        int type;
        void* data;
        int length;
    } cases[] = {{110, &tri, 0}, {102, png.data(), int(png.size())}, {1000, nullptr, 0}};
    for (const Case& c : cases) {
        CItemMask from(nullptr, &owner, nullptr, c.type);
        from.SetMaskType(c.type, true, c.data, c.length);
        from.SetParam(0x10076, 30, 0, nullptr);
        if (c.type == 1000) {
            from.SetParam(0x10079, 0x00FF0000, 0, nullptr);
            from.SetParam(0x1007A, 20, 0, nullptr);
        }
        std::unique_ptr<CItemMask> copy(CItemMask::MakeCopy(nullptr, &other, nullptr, &from));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->maskType, c.type);
        EXPECT_EQ(copy->maskBlur, 30);
        if (c.type == 1000) {
            int colour = 0, diff = 0;
            copy->maskShape->GetParam(0x10079, &colour, nullptr, nullptr);
            copy->maskShape->GetParam(0x1007A, &diff, nullptr, nullptr);
            EXPECT_EQ(colour, 0x00FF0000);
            EXPECT_EQ(diff, 20);
            continue;
        }
        // Without its points or bytes a copy would be a fully covering 320 x 180 raster.
        const AVFrame* a = from.maskShape->Raster();
        const AVFrame* b = copy->maskShape->Raster();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, a->width) << c.type;
        EXPECT_EQ(b->height, a->height) << c.type;
        EXPECT_EQ(covered(b), covered(a)) << c.type;
    }
}

TEST(CutoutKey, WindowAroundTheKeyColour)
{
    // Pure green (0x0000FF00, red lowest): H 1/3, S 1, L 0.5; tolerance 40.
    struct Case {
        float scale;
        float range[6];
    } cases[] = {{1.0f, {0, 1, 0.6f, 1, 0.1f, 0.9f}}, {0.5f, {0, 0.833333f, 0.8f, 1, 0.3f, 0.7f}}};
    for (const Case& c : cases) {
        CutoutKey key(c.scale);
        key.SetParam(0x10079, 0x0000FF00);
        key.SetParam(0x1007A, 40);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(key.hslRange[i], c.range[i], 1e-5) << c.scale << " bound " << i;
    }
    double h, s, l;
    CutoutKey::RGB2HSL(0, 0, 255, h, s, l);
    EXPECT_NEAR(h, 2.0 / 3, 1e-9);
    CutoutKey::RGB2HSL(128, 128, 128, h, s, l);
    EXPECT_EQ(s, 0);

    struct Passes {
        int edge, cutout, mask;
    } passes[] = {{7, 0, 0}, {8, 1, 0}, {9, 1, 0}, {10, 1, 2}, {12, 2, 2}, {20, 4, 4}};
    for (const Passes& p : passes) {
        EXPECT_EQ(CItemVideoCutout::SmoothingPasses(p.edge), p.cutout) << p.edge;
        EXPECT_EQ(CItemMaskVideo::SmoothingPasses(p.edge), p.mask) << p.edge;
    }
    CItemVideoCutout cutout(nullptr);
    cutout.resultTexture = 5;
    EXPECT_EQ(cutout.GetTexture(), 0u) << "tolerance 0: no cutout";
    cutout.SetParam(0x1007A, 10, 0, nullptr);
    EXPECT_EQ(cutout.GetTexture(), 5u);
}

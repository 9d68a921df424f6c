#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "GlTestContext.h"
#include "effect/CItemColorRnd.h"
#include "gl/CShaderImp.h"

namespace {

constexpr int kW = 8, kH = 6;

// A frame whose every pixel differs: a gradient in red and green, blue by row parity.
std::vector<uint8_t> pattern()
{
    std::vector<uint8_t> px(kW * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(y * kW + x) * 4];
            p[0] = static_cast<uint8_t>(40 + x * 20);
            p[1] = static_cast<uint8_t>(60 + y * 25);
            p[2] = static_cast<uint8_t>(y % 2 ? 200 : 90);
            p[3] = 255;
        }
    return px;
}

class ColorCorrect : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
        ASSERT_EQ(0, qmaCreateColorRnd(table, 0));
        ASSERT_EQ(0, init()(table[1], 0, &data));
        input.reset(new gltest::Target(kW, kH));
        temp.reset(new gltest::Target(kW, kH));
        output.reset(new gltest::Target(kW, kH));
        const std::vector<uint8_t> px = pattern();
        glBindTexture(GL_TEXTURE_2D, input->tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        vd.nTexture = input->tex;
        vd.nCanvasTex = output->tex;
        vd.nCanvasFbo = output->fbo;
        vd.nWidth = vd.nPosW = kW;
        vd.nHeight = vd.nPosH = kH;
        vd.fSrcLeft = vd.fSrcTop = 0;
        vd.fSrcRight = vd.fSrcBottom = 1;
        prop.values[QMA_COLOR_TEXTEMP] = static_cast<int32_t>(temp->tex);
    }
    void TearDown() override
    {
        if (table[1])
            qmaDestroyColorRnd(table);
        output.reset();
        temp.reset();
        input.reset();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    qmaColorInitFn init() const { return reinterpret_cast<qmaColorInitFn>(table[2]); }
    qmaColorRendFn rend() const { return reinterpret_cast<qmaColorRendFn>(table[3]); }
    std::vector<uint8_t> render(qmaColorProp p)
    {
        EXPECT_EQ(0, rend()(table[1], &vd, &p));
        return output->Read();
    }

    void* table[4] = {};
    qmaColorData data{1};
    qmaVideoData vd{};
    qmaColorProp prop{};
    std::unique_ptr<gltest::Target> input, temp, output;
};

TEST_F(ColorCorrect, TableHoldsVersionHandleAndFunctions)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table[0]), 0x10000000u);
    EXPECT_EQ(table[2], reinterpret_cast<void*>(&qmaColor_Init));
    EXPECT_EQ(table[3], reinterpret_cast<void*>(&qmaColor_Rend));
    EXPECT_NE(table[1], CItemColorRnd::instance);  // the table's own object is not the shared renderer

    EXPECT_EQ(QMA_ERR_POINTER, qmaCreateColorRnd(nullptr, 0));
    EXPECT_EQ(QMA_ERR_POINTER, qmaDestroyColorRnd(nullptr));
    EXPECT_EQ(QMA_ERR_POINTER, qmaColor_Init(nullptr, 0, &data));
    EXPECT_EQ(QMA_ERR_POINTER, qmaColor_Rend(nullptr, &vd, &prop));
}

TEST_F(ColorCorrect, EveryTableSharesOneRendererThatOutlivesTables)
{
    CItemColorRnd* shared = CItemColorRnd::instance;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, g_qmaInstColor);
    EXPECT_EQ(3u, shared->ProgramCount());
    const GLuint colour = shared->Program(0);

    void* second[4] = {};
    ASSERT_EQ(0, qmaCreateColorRnd(second, 0));
    EXPECT_EQ(0, qmaColor_Init(second[1], 0, &data));
    EXPECT_EQ(shared, CItemColorRnd::instance);
    EXPECT_EQ(0, qmaDestroyColorRnd(second));
    EXPECT_EQ(nullptr, second[1]);
    EXPECT_EQ(QMA_ERR_POINTER, qmaDestroyColorRnd(second));

    // A new table after a destroyed one renders with the same programs.
    ASSERT_EQ(0, qmaCreateColorRnd(second, 0));
    EXPECT_EQ(0, qmaColor_Init(second[1], 0, &data));
    EXPECT_EQ(shared, CItemColorRnd::instance);
    EXPECT_EQ(colour, shared->Program(0));
    EXPECT_EQ(0, qmaColor_Rend(second[1], &vd, &prop));
    EXPECT_EQ(pattern(), output->Read());
    qmaDestroyColorRnd(second);
}

TEST_F(ColorCorrect, NothingSetCopiesAndCropDecidesOrientation)
{
    // Crop (0,0,1,1): the texture's first row lands on the target's first row.
    EXPECT_EQ(pattern(), render(prop));

    // No crop: the fixed coordinates turn the frame upside down.
    vd.fSrcRight = 0;
    const std::vector<uint8_t> turned = render(prop);
    const std::vector<uint8_t> src = pattern();
    for (int y = 0; y < kH; ++y)
        EXPECT_TRUE(std::equal(&src[y * kW * 4], &src[(y + 1) * kW * 4], &turned[(kH - 1 - y) * kW * 4])) << y;
    const float* v = CItemColorRnd::instance->Vertices();
    EXPECT_FLOAT_EQ(1.0f, v[4]);
    EXPECT_FLOAT_EQ(0.0f, v[14]);
}

TEST_F(ColorCorrect, EachAdjustmentChangesTheFrame)
{
    const std::vector<uint8_t> src = pattern();
    // Sharpening samples neighbours 1/1080 of the shorter side apart, which a
    // frame this small cannot show; its pass is checked in the tests below.
    for (int field = QMA_COLOR_TEMP; field <= QMA_COLOR_VIGNETTE; ++field) {
        if (field == QMA_COLOR_SHARPEN)
            continue;
        qmaColorProp p = prop;
        p.values[field] = field == QMA_COLOR_SHARPEN || field == QMA_COLOR_VIGNETTE ? 100 : 60;
        const std::vector<uint8_t> out = render(p);
        EXPECT_NE(src, out) << "field " << field;
        for (size_t i = 3; i < out.size(); i += 4)
            ASSERT_EQ(255, out[i]) << "alpha kept, field " << field;
    }
}

TEST_F(ColorCorrect, DirectionOfTheMainAdjustments)
{
    auto sum = [](const std::vector<uint8_t>& px, int channel) {
        long s = 0;
        for (size_t i = channel; i < px.size(); i += 4)
            s += px[i];
        return s;
    };
    const std::vector<uint8_t> src = pattern();
    qmaColorProp p = prop;
    p.values[QMA_COLOR_BRIGHT] = 50;
    EXPECT_GT(sum(render(p), 1), sum(src, 1));
    p = prop;
    p.values[QMA_COLOR_TEMP] = 100;  // warmer: more red, less blue
    std::vector<uint8_t> warm = render(p);
    EXPECT_GT(sum(warm, 0), sum(src, 0));
    EXPECT_LT(sum(warm, 2), sum(src, 2));
    p = prop;
    p.values[QMA_COLOR_SATURATION] = -100;  // grey
    std::vector<uint8_t> grey = render(p);
    for (size_t i = 0; i < grey.size(); i += 4) {
        EXPECT_NEAR(grey[i], grey[i + 1], 1);
        EXPECT_NEAR(grey[i + 1], grey[i + 2], 1);
    }
    p = prop;
    p.values[QMA_COLOR_VIGNETTE] = 100;  // corners darken more than the middle
    std::vector<uint8_t> vig = render(p);
    const size_t corner = 0, middle = ((kH / 2) * kW + kW / 2) * 4;
    EXPECT_LT(vig[corner + 1], src[corner + 1]);
    EXPECT_GE(static_cast<int>(vig[middle + 1]) + 2, static_cast<int>(src[middle + 1]));
}

TEST_F(ColorCorrect, ColourAndSharpenRunAsTwoPassesThroughTheIntermediate)
{
    qmaColorProp colour = prop;
    colour.values[QMA_COLOR_CONTRAST] = 40;
    const std::vector<uint8_t> colourOnly = render(colour);

    // The sharpen pass alone, applied to the colour result, gives the same as both at once.
    gltest::Target stage(kW, kH);
    glBindTexture(GL_TEXTURE_2D, stage.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, colourOnly.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    qmaColorProp sharp = prop;
    sharp.values[QMA_COLOR_SHARPEN] = 70;
    qmaVideoData staged = vd;
    staged.nTexture = stage.tex;
    ASSERT_EQ(0, rend()(table[1], &staged, &sharp));
    const std::vector<uint8_t> sequential = output->Read();

    qmaColorProp both = colour;
    both.values[QMA_COLOR_SHARPEN] = 70;
    EXPECT_EQ(sequential, render(both));
    EXPECT_EQ(colourOnly, temp->Read());  // the colour pass wrote the intermediate texture
}

TEST_F(ColorCorrect, SharpenPresentsTheShorterSideAs1080)
{
    struct Case {
        int w, h;
        float iw, ih;
    } cases[] = {{1280, 720, 1920, 1080}, {3840, 2160, 1920, 1080}, {1080, 1920, 1080, 1920}};
    qmaColorProp p = prop;
    p.values[QMA_COLOR_SHARPEN] = 30;
    const GLuint sharpen = CItemColorRnd::instance->Program(1);
    ASSERT_NE(0u, sharpen);
    for (const Case& c : cases) {
        qmaVideoData v = vd;
        v.nWidth = c.w;
        v.nHeight = c.h;
        ASSERT_EQ(0, rend()(table[1], &v, &p));
        float iw = 0, ih = 0, k = 0;
        const GLuint prog = sharpen;
        glGetUniformfv(prog, glGetUniformLocation(prog, "inputWidth"), &iw);
        glGetUniformfv(prog, glGetUniformLocation(prog, "inputHeight"), &ih);
        glGetUniformfv(prog, glGetUniformLocation(prog, "intensity"), &k);
        EXPECT_FLOAT_EQ(c.iw, iw) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(c.ih, ih) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(0.3f, k);
    }
}

TEST_F(ColorCorrect, MissingTexturesAreRefused)
{
    qmaVideoData v = vd;
    v.nTexture = 0;
    EXPECT_EQ(QMA_ERR_FAILED, rend()(table[1], &v, &prop));
    qmaColorProp p = prop;
    p.values[QMA_COLOR_TEXTEMP] = 0;
    EXPECT_EQ(QMA_ERR_FAILED, rend()(table[1], &vd, &p));
    v = vd;
    v.nCanvasFbo = 0;
    EXPECT_EQ(QMA_ERR_NODATA, rend()(table[1], &v, &prop));
    v = vd;
    v.nCanvasTex = 0;
    EXPECT_EQ(QMA_ERR_NODATA, rend()(table[1], &v, &prop));
}

}  // namespace

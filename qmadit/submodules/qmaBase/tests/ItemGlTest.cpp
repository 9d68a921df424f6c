#include <gtest/gtest.h>

#include <cmath>

#include "GlTestContext.h"
#include "base/CBaseInst.h"
#include "gl/CBaseOpengl.h"
#include "gl/CShaderImp.h"
#include "gl/TextureConvert.h"
#include "movie/CItemOpgl.h"
#include "movie/TextureBinder.h"

namespace {

class ItemGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
        inst.m_nMovieWidth = 1920;
        inst.m_nMovieHeight = 1080;
    }
    void TearDown() override { qmaGLClearError(); }
    CBaseInst inst;
};

TEST_F(ItemGl, BinderSetsLayoutUniformsByFormat)
{
    CShaderImp program(qma_cvt_VS_COLOR_SPC_STRING, qma_cvt_FS_COLOR_SPC_STRING, "", "");
    ASSERT_EQ(0, program.Init());
    program.Bind();
    unsigned tex[3];
    glGenTextures(3, tex);
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    const struct {
        QMA_PIXFMT f;
        int result;
        int space;
        int nv12;
    } cases[] = {
        {QMA_PIXFMT_RGBA, 0, 1, 0},    {QMA_PIXFMT_BGRA, 0, 2, 0},       {QMA_PIXFMT_NV12, 0, 0, 1},
        {QMA_PIXFMT_YUV420P, 0, 0, 0}, {QMA_PIXFMT_YUV420P10, -1, 0, 0},
    };
    TextureBinderCPU binder;
    for (const auto& c : cases) {
        qmaVideoData vd{};
        vd.nPixFmt = c.f;
        vd.nWidth = vd.nHeight = 16;
        for (int i = 0; i < 3; ++i)
            vd.pData[i] = px.data(), vd.nStride[i] = 64;
        EXPECT_EQ(c.result, binder.bind(&vd, tex, &program)) << c.f;
        GLint space = -1, nv12 = -1;
        glGetUniformiv(program.GetProgram(), glGetUniformLocation(program.GetProgram(), "nColorSpace"), &space);
        glGetUniformiv(program.GetProgram(), glGetUniformLocation(program.GetProgram(), "useNV12"), &nv12);
        EXPECT_EQ(c.space, space) << c.f;
        EXPECT_EQ(c.nv12, nv12) << c.f;
    }
    EXPECT_EQ(5, binder.BindCount());
    EXPECT_EQ(-1, binder.bindPlane(px.data(), 4, 4, 4, 0, 8, tex[0], 0));
    glDeleteTextures(3, tex);
    program.UnBind();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

GLint maxLevel(GLuint tex)
{
    GLint level = -1;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &level);
    glBindTexture(GL_TEXTURE_2D, 0);
    return level;
}

TEST_F(ItemGl, MipmapsOnlyForPicturesDrawnMuchSmaller)
{
    CItemOpgl item(nullptr, &inst);
    item.videoWidth = 4000, item.videoHeight = 100;
    const struct {
        int viewWidth;
        GLint level;
    } cases[] = {{500, 3}, {2100, 1000}};  // 1000: GL's default
    for (const auto& c : cases) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        qmaVideoData vd{};
        vd.nPosW = c.viewWidth, vd.nPosH = 1000;
        item.genMipMap(tex, &vd);
        EXPECT_EQ(c.level, maxLevel(tex)) << c.viewWidth;
        glDeleteTextures(1, &tex);
    }
}

TEST_F(ItemGl, FittingFollowsTheCropAndRatio)
{
    CItemOpgl item(nullptr, &inst);
    ASSERT_EQ(0, item.createShader());
    item.shader->Bind();
    item.videoWidth = 1920, item.videoHeight = 1080;
    tagRECT view{0, 0, 64, 36};
    const RECTF none{0, 0, 0, 0};
    item.fitScale = {0.3f, 0.4f};
    item.setupVertex(&none, nullptr, &view);  // no crop: fitting untouched
    EXPECT_FLOAT_EQ(0.3f, item.fitScale.x);
    EXPECT_FLOAT_EQ(0, item.vertices[3]);
    EXPECT_FLOAT_EQ(1, item.vertices[4]);

    const RECTF middle{0.25f, 0, 0.75f, 1};
    item.setupVertex(&middle, nullptr, &view);
    EXPECT_FLOAT_EQ(0.5f, item.fitScale.x);
    EXPECT_FLOAT_EQ(1.0f, item.fitScale.y);
    EXPECT_FLOAT_EQ(0.25f, item.vertices[3]);

    const RECTF empty{0.5f, 0, 0.5f, 1};  // zero width counts as 0.0001
    item.setupVertex(&empty, nullptr, &view);
    EXPECT_GT(item.fitScale.x, 0);
    EXPECT_TRUE(std::isfinite(item.fitScale.y));

    item.SetVideoRatio(1, 2);
    const RECTF full{0, 0, 1, 1};
    item.setupVertex(&full, nullptr, &view);
    EXPECT_FLOAT_EQ(0.5f, item.fitScale.x);
    item.shader->UnBind();
}

TEST_F(ItemGl, SubItemsGoAtTheNextDraw)
{
    auto* item = new CItemOpgl(nullptr, &inst);
    item->maskItem = new CItemBase(nullptr, &inst);
    item->SetParam(0x1004a, 0, 0, nullptr);  // reset from the editor's thread
    EXPECT_EQ(nullptr, item->maskItem);
    qmaVideoData vd{};
    vd.llTime = 0;
    vd.nPosW = 16, vd.nPosH = 16;
    item->FillItemCanvas(&vd);  // the queued release runs here
    delete item;
}

}  // namespace

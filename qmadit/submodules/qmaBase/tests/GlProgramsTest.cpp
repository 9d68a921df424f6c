#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "gl/CBaseOpengl.h"
#include "movie/QmaShaders.h"

namespace {

class GlPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
    }
    void TearDown() override
    {
        for (GLuint t : textures)
            glDeleteTextures(1, &t);
        qmaGLClearError();
    }
    GLuint texture(int w, int h, GLenum format, const std::vector<uint8_t>& data, int unit)
    {
        GLuint t = 0;
        glGenTextures(1, &t);
        textures.push_back(t);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RED ? GL_R8 : GL_RGBA8, w, h, 0, format, GL_UNSIGNED_BYTE,
                     data.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return t;
    }
    std::vector<GLuint> textures;
};

// Draws the full quad with a program built from two sources.
struct Pass : CBaseOpengl {
    bool build(const char* vs, const char* fs)
    {
        createProgramByFileList(vs, fs, {}, {});
        GLint linked = 0;
        glGetProgramiv(m_program->GetProgram(), GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }
    void draw()
    {
        setVectPos();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(GlPrograms, EverySharedProgramLinks)
{
    const struct {
        const char* name;
        const char* vs;
        const char* fs;
    } programs[] = {
        {"item", VS_VIDEO_STRING, FS_VIDEO_STRING},
        {"movie", VS_MOVIE_STRING, FS_MOVIE_STRING},
        {"cutout", VS_VIDEOCUTOUT_STRING, FS_VIDEOCUTOUT_STRING},
        {"mask cutout", VS_MASKCUTOUT_STRING, FS_MASKCUTOUT_STRING},
        {"mask", VS_MASK_STRING, FS_MASK_STRING},
        {"blur", VS_GAUSSIANBLUR_STRING, FS_GAUSSIANBLUR_STRING},
        {"maker", VS_MAKER_STRING, FS_MAKER_STRING},
    };
    for (const auto& p : programs) {
        CShaderImp shader(p.vs, p.fs, "", "");
        EXPECT_EQ(0, shader.Init()) << p.name;
    }
}

TEST_F(GlPrograms, ItemProgramPremultipliesOpacityAndCrops)
{
    Pass pass;
    ASSERT_TRUE(pass.build(VS_VIDEO_STRING, FS_VIDEO_STRING));
    gltest::Target target(4, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    texture(4, 1, GL_RGBA, std::vector<uint8_t>(16, 255), 0);
    texture(4, 1, GL_RED, std::vector<uint8_t>(4, 255), 1);  // mask covers everything
    CShaderImp* p = pass.GetProgram();
    p->Bind();
    p->SetMat4("matTransvs", kIdentity);
    p->SetInt("nColorSpace", 1);
    p->SetInt("sampleY", 0);
    p->SetInt("sampleM", 1);
    p->SetInt("nVideoMask", 1);
    p->SetFloat("fVideoAlpha", 0.5f);
    p->SetVec2("cropX", 0.0f, 0.5f);
    p->SetVec2("cropY", 0.0f, 1.0f);
    pass.draw();
    const auto out = target.Read();
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(128, out[c], 1) << c;  // inside the crop: half of everything
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(0, out[12 + c]) << c;  // outside: transparent despite the mask
}

TEST_F(GlPrograms, ItemProgramDefaultsToBt709Planes)
{
    Pass pass;
    ASSERT_TRUE(pass.build(VS_VIDEO_STRING, FS_VIDEO_STRING));
    gltest::Target target(1, 1);
    // Limited-range BT.709 for pure red: Y 63, Cb 102, Cr 240.
    texture(1, 1, GL_RED, {63}, 0);
    texture(1, 1, GL_RED, {102}, 1);
    texture(1, 1, GL_RED, {240}, 2);
    CShaderImp* p = pass.GetProgram();
    p->Bind();
    p->SetMat4("matTransvs", kIdentity);
    p->SetInt("sampleY", 0);
    p->SetInt("sampleU", 1);
    p->SetInt("sampleV", 2);
    pass.draw();
    const auto out = target.Read();
    EXPECT_NEAR(255, out[0], 3);
    EXPECT_NEAR(0, out[1], 3);
    EXPECT_NEAR(0, out[2], 3);
    EXPECT_EQ(255, out[3]);
}

TEST_F(GlPrograms, MovieProgramForcesOpaqueBackground)
{
    Pass pass;
    ASSERT_TRUE(pass.build(VS_MOVIE_STRING, FS_MOVIE_STRING));
    gltest::Target target(1, 1);
    texture(1, 1, GL_RGBA, {10, 20, 30, 0}, 3);
    CShaderImp* p = pass.GetProgram();
    p->Bind();
    p->SetInt("sampleB", 3);
    p->SetInt("nSrcTex", 1);
    pass.draw();
    const auto out = target.Read();
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 255}), out);
}

}  // namespace

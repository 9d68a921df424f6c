#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "gl/CBaseOpengl.h"
#include "gl/COpenGLObject.h"

namespace {

class GlTexturePool : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
    }
    void TearDown() override { qmaGLClearError(); }
    int key = 0;  // its address is the pool key
};

GLint texWidth(GLuint tex)
{
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glBindTexture(GL_TEXTURE_2D, 0);
    return w;
}

TEST_F(GlTexturePool, ReusesReleasedTexturesFirstInFirstOut)
{
    COpenGLObject owner(&key);
    GLuint first = 0, second = 0;
    {
        auto a = COpenGLObject::GetTempTextureItem(&key, 64, 32, 4, GL_LINEAR);
        auto b = COpenGLObject::GetTempTextureItem(&key, 64, 32, 4, GL_LINEAR);
        ASSERT_TRUE(a && b);
        first = a->Texture();
        second = b->Texture();
        EXPECT_NE(first, second);
        a.reset();
        b.reset();
    }
    EXPECT_EQ(2u, COpenGLObject::GetPool(&key)->FreeCount());
    // The one released first comes back first, re-specified at the new size.
    auto c = COpenGLObject::GetTempTextureItem(&key, 128, 16, 1, GL_NEAREST);
    EXPECT_EQ(first, c->Texture());
    EXPECT_EQ(128, texWidth(c->Texture()));
    EXPECT_EQ(128, c->Item()->width);
    EXPECT_EQ(2, COpenGLObject::GetPool(&key)->AllocCount());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(GlTexturePool, PoolLivesWhileTheKeyIsRegistered)
{
    EXPECT_EQ(nullptr, COpenGLObject::GetTempTextureItem(&key, 8, 8, 4, GL_LINEAR));
    auto* first = new COpenGLObject(&key);
    {
        COpenGLObject second(&key);
        COpenGLObject::GetTempTextureItem(&key, 8, 8, 4, GL_LINEAR);
    }
    // One of two registrations went: pool and its free texture stay.
    ASSERT_NE(nullptr, COpenGLObject::GetPool(&key));
    EXPECT_EQ(1u, COpenGLObject::GetPool(&key)->FreeCount());
    delete first;
    EXPECT_EQ(nullptr, COpenGLObject::GetPool(&key));
    COpenGLObject::UnRegister(&key);  // unknown key: nothing happens
}

TEST_F(GlTexturePool, SteadyBorrowingCreatesNoTextures)
{
    COpenGLObject owner(&key);
    for (int frame = 0; frame < 200; ++frame) {
        auto a = COpenGLObject::GetTempTextureItem(&key, 32, 32, 4, GL_LINEAR);
        auto b = COpenGLObject::GetTempTextureItem(&key, 16, 16, 4, GL_LINEAR);
    }
    EXPECT_EQ(2, COpenGLObject::GetPool(&key)->AllocCount());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST(GlTextureFormat, ChannelCountPicksTheFormat)
{
    const struct {
        int channels;
        GLenum format;
    } cases[] = {{0, GL_RGBA}, {1, GL_RED}, {2, GL_RG}, {3, GL_RGB}, {4, GL_RGBA}, {5, GL_RGBA}};
    for (const auto& c : cases)
        EXPECT_EQ(c.format, CTexturePool::getFormatByChannel(c.channels)) << c.channels;
}

}  // namespace

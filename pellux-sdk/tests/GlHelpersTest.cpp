// The SDK's own GL helpers on a GLX 3.3 core context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "GLHelpers.h"
#include "GlxFixture.h"

using pellux::checkGLTextureValid;
using pellux::CreateFrameBuffer;
using pellux::CreateProgram;
using pellux::CreateTexture;
using pellux::GetGLVersion;
using pellux::GLFrameBuffer;
using pellux::GLTexture;
using pellux::IsDesktopGL;
using pellux::kImageOriginTopLeft;
using pellux::MakeNativeGLInterface;
using pellux::TextureCopyRender;

namespace {

class GlHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (pellux_glx_open() != 0)
            GTEST_SKIP() << "no GLX 3.3 core context";
        MakeNativeGLInterface();
    }
};

TEST_F(GlHelpers, TextureCopyRenderCopiesATextureOntoAFrameBuffer)
{
    std::vector<uint8_t> px(16 * 8 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i * 7);
    std::unique_ptr<GLTexture> source = CreateTexture(GL_TEXTURE_2D, 16, 8, kImageOriginTopLeft);
    glBindTexture(GL_TEXTURE_2D, source->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::unique_ptr<GLTexture> target = CreateTexture(GL_TEXTURE_2D, 16, 8, kImageOriginTopLeft);
    std::unique_ptr<GLFrameBuffer> fb = CreateFrameBuffer(target.get(), kImageOriginTopLeft);
    ASSERT_NE(nullptr, fb);
    {
        TextureCopyRender copy;
        copy.draw(fb.get(), source.get());
        copy.draw(fb.get(), source.get());  // the program is built once and reused
    }
    std::vector<uint8_t> out(px.size());
    glBindFramebuffer(GL_FRAMEBUFFER, fb->id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(px, out);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    GLuint names[2] = {source->id, target->id};
    glDeleteFramebuffers(1, &fb->id);
    glDeleteTextures(2, names);
}

TEST_F(GlHelpers, BrokenShadersAndEmptyTexturesAreRefused)
{
    EXPECT_EQ(0u, CreateProgram("#version 330 core\nvoid main(){gl_Position=vec4(0);}\n", "not glsl"));
    GLTexture empty;
    empty.id = 0;
    EXPECT_EQ(nullptr, CreateFrameBuffer(&empty, kImageOriginTopLeft));
    EXPECT_FALSE(checkGLTextureValid(empty));
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST(GlVersionText, DesktopAndEsTextsAreToldApart)
{
    EXPECT_EQ(3, GetGLVersion("OpenGL ES 3.0 Mesa"));
    EXPECT_EQ(1, GetGLVersion("OpenGL ES-CM 1.1"));
    EXPECT_EQ(-1, GetGLVersion("4.1 Metal"));
    EXPECT_FALSE(IsDesktopGL("OpenGL ES 3.2"));
    EXPECT_TRUE(IsDesktopGL("4.5 (Core Profile) Mesa"));
}

}  // namespace

#include <gtest/gtest.h>

#include <fstream>

#include "GlTestContext.h"
#include "gl/CBaseOpengl.h"
#include "gl/CShaderImp.h"

namespace {

const char* kVs = "#version 330 core\n"
                  "in vec3 aVertexPos;\nin vec2 aTexturPos;\nout vec2 aTexCoord;\n"
                  "void main(){ gl_Position = vec4(aVertexPos, 1.0); aTexCoord = aTexturPos; }\n";
const char* kFsTexture = "#version 330 core\n"
                         "in vec2 aTexCoord;\nout vec4 rndColor;\nuniform sampler2D sampleY;\n"
                         "void main(){ rndColor = texture(sampleY, aTexCoord); }\n";

class GlShader : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
    }
    void TearDown() override { qmaGLClearError(); }
    gltest::TempDir dir;
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.path + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
};

class Renderer : public CBaseOpengl {
public:
    using CBaseOpengl::m_program;
};

TEST_F(GlShader, AssemblesTextThenFilesInOrderWithLineEnds)
{
    // Two lines without a final line end read the same as with one.
    const std::string a = write("a.vs", "in vec3 aVertexPos;\nin vec2 aTexturPos;");
    const std::string b = write("b.vs", "out vec2 aTexCoord;\nvoid main(){ gl_Position = vec4(aVertexPos,1.0); "
                                        "aTexCoord = aTexturPos; }\n");
    const std::string f = write("c.fs", "out vec4 rndColor;\nvoid main(){ rndColor = vec4(1.0); }");
    CShaderImp shader("#version 330 core\n", "#version 330 core\nin vec2 aTexCoord;\n", std::vector<std::string>{a, b},
                      std::vector<std::string>{f});
    EXPECT_EQ(0, shader.Init());
    EXPECT_EQ(shader.GetSources().vertexSource, "#version 330 core\nin vec3 aVertexPos;\nin vec2 aTexturPos;\n\n"
                                                "out vec2 aTexCoord;\nvoid main(){ gl_Position = vec4(aVertexPos,1.0); "
                                                "aTexCoord = aTexturPos; }\n\n");
    EXPECT_NE(0u, shader.GetProgram());
}

TEST_F(GlShader, FailuresShowInTheResult)
{
    // The four-string form with empty paths builds from the texts alone.
    CShaderImp good(kVs, kFsTexture, "", "");
    EXPECT_EQ(0, good.Init());

    // A missing file fails the result but what was assembled still links.
    CShaderImp missing(kVs, kFsTexture, dir.path + "/none.vs", "");
    EXPECT_NE(0, missing.Init());
    GLint linked = 0;
    glGetProgramiv(missing.GetProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(GL_TRUE, linked);

    CShaderImp broken(kVs, "#version 330 core\nvoid main(){ nonsense }\n", "", "");
    EXPECT_NE(0, broken.Init());
}

TEST_F(GlShader, UniformCacheKeepsOnlyFoundNames)
{
    CShaderImp shader(kVs, kFsTexture, "", "");
    ASSERT_EQ(0, shader.Init());
    shader.Bind();
    shader.SetUniform1i("missing", 3);
    shader.SetUniform1i("missing", 3);
    EXPECT_EQ(0u, shader.CachedUniforms());
    shader.SetUniform1i("sampleY", 0);
    EXPECT_EQ(1u, shader.CachedUniforms());
    shader.SetInt("sampleY", 0);  // uncached setter leaves the cache alone
    EXPECT_EQ(1u, shader.CachedUniforms());
    shader.ClearUniformBuffer();
    EXPECT_EQ(0u, shader.CachedUniforms());
    shader.UnBind();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(GlShader, QuadDrawsTextureRowZeroAtTheTop)
{
    Renderer r;
    EXPECT_EQ(static_cast<int>(0x80000007), r.setVectPos());
    EXPECT_EQ(0u, r.GetVertexBuffer());
    EXPECT_EQ(0, r.createProgramByFileList(kVs, kFsTexture, {}, {}));
    ASSERT_NE(nullptr, r.GetProgram());

    // A 2x2 RGBA picture: red, green on row 0; blue, white on row 1.
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    r.bindTexture(px, 8, 2, 4, tex);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(2, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    gltest::Target target(2, 2);
    r.GetProgram()->Bind();
    ASSERT_EQ(0, r.setVectPos());
    r.GetProgram()->SetUniform1i("sampleY", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const auto out = target.Read();  // bottom row first
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(255, out[2]);   // bottom-left: blue (texture row 1)
    EXPECT_EQ(255, out[8]);   // top-left: red (texture row 0)
    EXPECT_EQ(255, out[13]);  // top-right: green
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    glDeleteTextures(1, &tex);
}

TEST_F(GlShader, StridedPlaneUsesItsRowLength)
{
    Renderer r;
    // A 3x2 plane stored with rows 5 bytes apart.
    const uint8_t plane[10] = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    r.bindTexStrd(plane, 3, 2, 5, tex);
    gltest::Target target(3, 2);
    glBindTexture(GL_TEXTURE_2D, tex);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, tex, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    uint8_t back[6] = {0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 3, 2, GL_RED, GL_UNSIGNED_BYTE, back);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const uint8_t expect[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0, memcmp(expect, back, 6));
    glDeleteTextures(1, &tex);
}

TEST_F(GlShader, LogCallReportsAndDrains)
{
    glBindTexture(GL_TEXTURE_2D, 0xFFFFFF);  // not a name: GL_INVALID_OPERATION under core
    EXPECT_FALSE(qmaGL_LogCall("glBindTexture", __FILE__, __LINE__));
    glEnable(0xFFFF);
    glEnable(0xFFFF);
    qmaGLClearError();
    EXPECT_TRUE(qmaGL_LogCall("none", __FILE__, __LINE__));
}

}  // namespace

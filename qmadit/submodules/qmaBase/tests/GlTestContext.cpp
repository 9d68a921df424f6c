#include "GlTestContext.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "QmaGLContext.h"

namespace gltest {
namespace {

struct Context {
    QmaGLContext gl;
    bool ok = false;
};

Context* make()
{
    auto* c = new Context;  // lives for the whole test process
    if (!c->gl.Create(3, 3))
        return c;
    glewExperimental = GL_TRUE;
    const GLenum r = glewInit();
    // Under EGL, GLEW's GLX part finds no display; the GL entry points are loaded.
    if (r != GLEW_OK && r != GLEW_ERROR_NO_GLX_DISPLAY)
        return c;
    while (glGetError() != GL_NO_ERROR) {
    }
    c->ok = glCreateProgram != nullptr;
    return c;
}

}  // namespace

bool Acquire()
{
    static Context* ctx = make();
    return ctx->ok && ctx->gl.MakeCurrent();
}

Target::Target(int w, int h) : width(w), height(h)
{
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glViewport(0, 0, w, h);
}

Target::~Target()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
}

std::vector<uint8_t> Target::Read() const
{
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TempDir::TempDir()
{
    const char* base = getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/kivo-gl-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        path = buf.data();
}

TempDir::~TempDir()
{
    if (!path.empty())
        Run("rm -rf '" + path + "'");
}

bool Run(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace gltest

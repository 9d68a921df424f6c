#include "GLHelpers.h"

#include <cstdio>

#include "framebuffer/FrameBuffer.h"

namespace pellux {

#define PELLUX_GL_DEFINE(type, name) type name = nullptr;
PELLUX_GL_FUNCTIONS(PELLUX_GL_DEFINE)
#undef PELLUX_GL_DEFINE

bool MakeNativeGLInterface()
{
    rendix::GLFunctions table;
    rendix::resolveGLFunctions(table);
#define PELLUX_GL_COPY(type, name) name = table.name;
    PELLUX_GL_FUNCTIONS(PELLUX_GL_COPY)
#undef PELLUX_GL_COPY
    return true;
}

namespace {
std::mutex globalContextLocker;
std::unordered_map<void*, GLContext*> globalContextMap;
}  // namespace

GLContext::GLContext(void* nativeHandle)
{
    std::lock_guard<std::mutex> lock(globalContextLocker);
    globalContextMap.emplace(nativeHandle, this);
}

GLContext::~GLContext()
{
    std::lock_guard<std::mutex> lock(globalContextLocker);
    for (auto it = globalContextMap.begin(); it != globalContextMap.end(); ++it)
        if (it->second == this) {
            globalContextMap.erase(it);
            break;
        }
    m_self.reset();
}

void* GLContext::GetCurrentNativeHandle() { return rendix::currentNativeContext(); }

GLContext* GLContext::CurrentContext()
{
    void* handle = GetCurrentNativeHandle();
    std::lock_guard<std::mutex> lock(globalContextLocker);
    auto it = globalContextMap.find(handle);
    return it == globalContextMap.end() ? nullptr : it->second;
}

GLRestorer::GLRestorer()
{
    if (!glGetIntegerv)
        return;
    glGetIntegerv(GL_VIEWPORT, viewport);
    scissorEnabled = glIsEnabled(GL_SCISSOR_TEST) ? 1 : 0;
    if (scissorEnabled)
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2D);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementArrayBuffer);
    if (glBindVertexArray)
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    blendEnabled = glIsEnabled(GL_BLEND) ? 1 : 0;
    if (blendEnabled) {
        glGetIntegerv(GL_BLEND_EQUATION, &blend[0]);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blend[1]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blend[2]);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend[3]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend[4]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[5]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[6]);
    }
}

GLRestorer::~GLRestorer()
{
    if (!glGetIntegerv)
        return;
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissorEnabled) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glUseProgram(GLuint(program));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(frameBuffer));
    glActiveTexture(GLenum(activeTexture));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture2D));
    // The element buffer belongs to the vertex array: bind that first.
    if (glBindVertexArray)
        glBindVertexArray(GLuint(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    if (blendEnabled) {
        glEnable(GL_BLEND);
        glBlendEquationSeparate(GLenum(blend[1]), GLenum(blend[2]));
        glBlendFuncSeparate(GLenum(blend[3]), GLenum(blend[4]), GLenum(blend[5]), GLenum(blend[6]));
    } else {
        glDisable(GL_BLEND);
    }
}

int GetGLVersion(const std::string& text)
{
    char a = 0, b = 0;
    int major = 0, minor = 0;
    if (std::sscanf(text.c_str(), "OpenGL ES-%c%c %d.%d", &a, &b, &major, &minor) == 4)
        return major;
    if (std::sscanf(text.c_str(), "OpenGL ES %d.%d", &major, &minor) == 2)
        return major;
    return -1;
}

int GetGLVersion()
{
    const GLubyte* v = glGetString ? glGetString(GL_VERSION) : nullptr;
    return v ? GetGLVersion(reinterpret_cast<const char*>(v)) : -1;
}

bool IsDesktopGL(const std::string& text) { return text.find("OpenGL ES") == std::string::npos; }

bool IsDesktopGL()
{
    const GLubyte* v = glGetString ? glGetString(GL_VERSION) : nullptr;
    return IsDesktopGL(v ? reinterpret_cast<const char*>(v) : "");
}

namespace {
void linearClamp()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}
}  // namespace

std::unique_ptr<GLTexture> CreateTexture(uint32_t target, int width, int height, ImageOrigin origin)
{
    std::unique_ptr<GLTexture> t(new GLTexture());
    t->target = target;
    glGenTextures(1, &t->id);
    t->width = width;
    t->height = height;
    t->origin = origin;
    glBindTexture(target, t->id);
    linearClamp();
    glTexImage2D(target, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(target, 0);
    return t;
}

void ActiveTexture(uint32_t unit, uint32_t texture)
{
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    linearClamp();
}

void BindTextureToFrameBuffer(const GLTexture* texture, const GLFrameBuffer* frameBuffer)
{
    if (!texture || !frameBuffer)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture->target, texture->id, 0);
}

std::unique_ptr<GLFrameBuffer> CreateFrameBuffer(const GLTexture* texture, ImageOrigin origin)
{
    if (!texture)
        return nullptr;
    std::unique_ptr<GLFrameBuffer> fb(new GLFrameBuffer());
    glGenFramebuffers(1, &fb->id);
    fb->width = texture->width;
    fb->height = texture->height;
    fb->origin = origin;
    glBindFramebuffer(GL_FRAMEBUFFER, fb->id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture->target, texture->id, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return fb;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb->id);
    std::printf("Framebuffer is not complete: %d\n", int(status));
    std::fflush(stdout);
    return nullptr;
}

uint32_t LoadShader(uint32_t type, const std::string& source)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    char log[512] = {0};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    std::printf("Could not compile shader: %d %s", int(type), log);
    std::fflush(stdout);
    glDeleteShader(shader);
    return 0;
}

uint32_t CreateProgram(const std::string& vertex, const std::string& fragment)
{
    const GLuint vs = LoadShader(GL_VERTEX_SHADER, vertex);
    if (!vs)
        return 0;
    const GLuint fs = LoadShader(GL_FRAGMENT_SHADER, fragment);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[512] = {0};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        glDeleteProgram(program);
        program = 0;
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

void clearColor(const std::shared_ptr<rendix::FrameBuffer>& frameBuffer)
{
    if (!frameBuffer)
        return;
    GLint saved = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    auto view = frameBuffer->ConvertToOriginFrameBuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, view->frameBuffer);
    glViewport(0, 0, GLsizei(view->width), GLsizei(view->height));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(saved));
}

bool checkGLTextureValid(const GLTexture& texture)
{
    return texture.id != 0 && texture.width > 0 && texture.height > 0;
}

namespace {
// The copy's shaders as written for GLSL ES 1.00, and the same in GLSL 330
// for a core context that does not build "#version 100".
const char* const VERTEX_SHADER_100 = "#version 100\n"
                                      "attribute vec2 aPosition;\n"
                                      "attribute vec2 textureCoord;\n"
                                      "varying vec2 vertexColor;\n"
                                      "void main() {\n"
                                      "gl_Position = vec4(aPosition, 0, 1);\n"
                                      "vertexColor = textureCoord;\n"
                                      "}\n";
const char* const FRAGMENT_SHADER_100 = "#version 100\n"
                                        "uniform sampler2D sTexture;\n"
                                        "precision mediump float;\n"
                                        "varying vec2 vertexColor;\n"
                                        "void main() {\n"
                                        "gl_FragColor = texture2D(sTexture, vertexColor);\n"
                                        "}\n";
const char* const VERTEX_SHADER = "#version 330 core\n"
                                  "in vec2 aPosition;\n"
                                  "in vec2 textureCoord;\n"
                                  "out vec2 vertexColor;\n"
                                  "void main() {\n"
                                  "gl_Position = vec4(aPosition, 0, 1);\n"
                                  "vertexColor = textureCoord;\n"
                                  "}\n";
const char* const FRAGMENT_SHADER = "#version 330 core\n"
                                    "uniform sampler2D sTexture;\n"
                                    "in vec2 vertexColor;\n"
                                    "out vec4 fragColor;\n"
                                    "void main() {\n"
                                    "fragColor = texture(sTexture, vertexColor);\n"
                                    "}\n";
}  // namespace

TextureCopyRender::~TextureCopyRender() { releaseGPUResource(); }

void TextureCopyRender::initProgram()
{
    if (program != 0)
        return;
    program = CreateProgram(VERTEX_SHADER_100, FRAGMENT_SHADER_100);
    if (!program)
        program = CreateProgram(VERTEX_SHADER, FRAGMENT_SHADER);
    if (program) {
        positionLocation = glGetAttribLocation(program, "aPosition");
        texCoordLocation = glGetAttribLocation(program, "textureCoord");
    }
    vertices = {1, 1, 1, 1, 1, -1, 1, 0, -1, 1, 0, 1, -1, -1, 0, 0};
    if (!glGenVertexArrays || vertexArray != 0)
        return;
    GLint previous = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    if (positionLocation >= 0) {
        glVertexAttribPointer(GLuint(positionLocation), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(GLuint(positionLocation));
    }
    if (texCoordLocation >= 0) {
        glVertexAttribPointer(GLuint(texCoordLocation), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(GLuint(texCoordLocation));
    }
    glBindVertexArray(GLuint(previous));
}

void TextureCopyRender::draw(const GLFrameBuffer* frameBuffer, const GLTexture* texture)
{
    if (!frameBuffer || !texture)
        return;
    initProgram();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->id);
    glViewport(0, 0, frameBuffer->width, frameBuffer->height);
    if (glIsEnabled(GL_SCISSOR_TEST))
        glScissor(0, 0, frameBuffer->width, frameBuffer->height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBlendEquation(GL_FUNC_ADD);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(texture->target, texture->id);
    if (vertexArray)
        glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (vertexArray)
        glBindVertexArray(0);
    glFlush();
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void TextureCopyRender::releaseGPUResource()
{
    if (!glDeleteProgram)
        return;
    if (program)
        glDeleteProgram(program);
    if (vertexArray)
        glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    program = vertexArray = vertexBuffer = 0;
}

}  // namespace pellux

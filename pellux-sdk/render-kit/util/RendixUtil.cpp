#include "util/RendixUtil.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sstream>
#include <unordered_map>

#include "framebuffer/FrameBuffer.h"
#include "parameter/Parameter.h"
#include "renderer/Renderer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace rendix {

void resolveGLFunctions(GLFunctions& table)
{
#define PELLUX_GL_RESOLVE(type, name) table.name = reinterpret_cast<type>(glProcAddress(#name));
    PELLUX_GL_FUNCTIONS(PELLUX_GL_RESOLVE)
#undef PELLUX_GL_RESOLVE
}

namespace {
std::mutex g_tablesLock;
std::unordered_map<void*, std::unique_ptr<GLFunctions>> g_tables;
std::mutex g_resourceDirLock;
std::string g_resourceDir;
std::mutex g_vramLock;
std::shared_ptr<PelluxVRamCalculator> g_vram;
std::atomic_flag g_engineLock = ATOMIC_FLAG_INIT;
}  // namespace

const GLFunctions* TGFXUtils::currentGLFunctions()
{
    void* context = currentNativeContext();
    if (!context)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_tablesLock);
    auto& table = g_tables[context];
    if (!table) {
        table.reset(new GLFunctions());
        resolveGLFunctions(*table);
    }
    return table.get();
}

void TGFXUtils::setClearColor(const GLFunctions* gl, uint32_t rgba)
{
    if (!gl)
        return;
    gl->glClearColor(float(rgba & 0xff) / 255.0f, float((rgba >> 8) & 0xff) / 255.0f,
                     float((rgba >> 16) & 0xff) / 255.0f, float((rgba >> 24) & 0xff) / 255.0f);
}

void TGFXUtils::setResourceDir(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(g_resourceDirLock);
    g_resourceDir = dir;
}

std::string TGFXUtils::fullShaderPath(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_resourceDirLock);
    return g_resourceDir + "/shaders/glsl/" + name + ".bin";
}

std::string TGFXUtils::loadContent(const std::string& name)
{
    FILE* f = std::fopen(fullShaderPath(name).c_str(), "r");
    if (!f)
        return {};
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

uint32_t TGFXUtils::loadShader(const std::string& name, uint32_t type)
{
    const std::string source = loadContent(name);
    return source.empty() ? 0 : loadShader(name, source, type);
}

uint32_t TGFXUtils::loadShader(const std::string&, const std::string& source, uint32_t type)
{
    if (source.empty())
        return 0;
    const std::string text = source.compare(0, 8, "#version") == 0 ? source : getShaderVersion() + source;
    const GLFunctions* gl = currentGLFunctions();
    if (!gl)
        return 0;
    const GLuint shader = gl->glCreateShader(type);
    if (!shader)
        return 0;
    const char* s = text.c_str();
    gl->glShaderSource(shader, 1, &s, nullptr);
    gl->glCompileShader(shader);
    GLint ok = 0;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        gl->glDeleteShader(shader);
        return 0;
    }
    return shader;
}

uint32_t TGFXUtils::loadProgram(const std::string& vertexName, const std::string& fragmentName)
{
    const std::string vs = loadContent(vertexName), fs = loadContent(fragmentName);
    if (vs.empty() || fs.empty())
        return 0;
    return loadProgram(vertexName, vs, fragmentName, fs);
}

uint32_t TGFXUtils::loadProgram(const std::string& vertexName, const std::string& vertexSource,
                                const std::string& fragmentName, const std::string& fragmentSource)
{
    const GLFunctions* gl = currentGLFunctions();
    if (vertexSource.empty() || fragmentSource.empty() || !gl)
        return 0;
    const uint32_t vs = loadShader(vertexName, vertexSource, GL_VERTEX_SHADER);
    if (!vs)
        return 0;
    const uint32_t fs = loadShader(fragmentName, fragmentSource, GL_FRAGMENT_SHADER);
    if (!fs) {
        gl->glDeleteShader(vs);
        return 0;
    }
    GLuint program = gl->glCreateProgram();
    gl->glAttachShader(program, vs);
    gl->glAttachShader(program, fs);
    gl->glLinkProgram(program);
    GLint ok = 0;
    gl->glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        gl->glDeleteProgram(program);
        program = 0;
    }
    gl->glDeleteShader(vs);
    gl->glDeleteShader(fs);
    return program;
}

uint32_t TGFXUtils::createTexture2D(uint32_t width, uint32_t height, bool, uint32_t, bool alphaOnly, const void* pixels)
{
    const GLFunctions* gl = currentGLFunctions();
    if (!gl)
        return 0;
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A core context has no GL_ALPHA; one red channel stands for it.
    const GLenum format = alphaOnly ? GL_RED : GL_RGBA;
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(width), GLsizei(height), 0, format, GL_UNSIGNED_BYTE,
                     pixels);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

void TGFXUtils::glCheckError(const char*, int)
{
    const GLFunctions* gl = currentGLFunctions();
    if (!gl)
        return;
    for (int i = 0; i < 64 && gl->glGetError() != GL_NO_ERROR; ++i) {
    }
}

// ---- Matrix ------------------------------------------------------------------------

Matrix::Matrix()
{
    std::memset(values, 0, sizeof(values));
    values[0] = values[5] = values[10] = values[15] = 1;
}

void Matrix::Scale(float sx, float sy, float sz)
{
    for (int r = 0; r < 4; ++r) {
        values[r] *= sx;
        values[4 + r] *= sy;
        values[8 + r] *= sz;
    }
}

void Matrix::Translate(float tx, float ty, float tz)
{
    for (int r = 0; r < 4; ++r)
        values[12 + r] += tx * values[r] + ty * values[4 + r] + tz * values[8 + r];
}

Matrix Matrix::Mul(const Matrix& other)
{
    float out[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += (*this)(r, k) * other(k, c);
            out[4 * c + r] = s;
        }
    std::memcpy(values, out, sizeof(out));
    return *this;
}

Vector4 Matrix::Transform(const Vector4& v) const
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = values[r] * in[0] + values[4 + r] * in[1] + values[8 + r] * in[2] + values[12 + r] * in[3];
    return Vector4(out[0], out[1], out[2], out[3]);
}

void Matrix::Rotate(float angle, float x, float y, float z)
{
    const float s = std::sin(angle), c = std::cos(angle);
    if (x == 1 && y == 0 && z == 0) {
        values[5] = c, values[6] = -s, values[9] = s, values[10] = c;
    } else if (x == 0 && y == 1 && z == 0) {
        values[0] = c, values[2] = s, values[8] = -s, values[10] = c;
    } else if (x == 0 && y == 0 && z == 1) {
        values[0] = c, values[1] = -s, values[4] = s, values[5] = c;
    } else {
        const float len = std::sqrt(x * x + y * y + z * z);
        if (len > 0)
            x /= len, y /= len, z /= len;
        const float t = 1 - c;
        values[0] = x * x * t + c, values[1] = x * y * t - z * s, values[2] = x * z * t + y * s;
        values[4] = x * y * t + z * s, values[5] = y * y * t + c, values[6] = y * z * t - x * s;
        values[8] = x * z * t - y * s, values[9] = y * z * t + x * s, values[10] = z * z * t + c;
    }
}

void Matrix::EulerAngles(float ax, float ay, float az)
{
    const float sx = std::sin(ax / 2), cx = std::cos(ax / 2), sy = std::sin(ay / 2), cy = std::cos(ay / 2),
                sz = std::sin(az / 2), cz = std::cos(az / 2);
    Quaternion(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
               cx * cy * cz + sx * sy * sz);
}

void Matrix::Quaternion(float x, float y, float z, float w)
{
    values[0] = 1 - 2 * (y * y + z * z), values[1] = 2 * (x * y - z * w), values[2] = 2 * (x * z + y * w);
    values[3] = 0;
    values[4] = 2 * (x * y + z * w), values[5] = 1 - 2 * (x * x + z * z), values[6] = 2 * (y * z - x * w);
    values[7] = 0;
    values[8] = 2 * (x * z - y * w), values[9] = 2 * (y * z + x * w), values[10] = 1 - 2 * (x * x + y * y);
    values[11] = values[12] = values[13] = values[14] = 0;
    values[15] = 1;
}

// ---- RendixUtil --------------------------------------------------------------------

std::string RendixUtil::GetCurrentThreadId()
{
    std::ostringstream out;
    out << reinterpret_cast<void*>(pthread_self());
    return out.str();
}

bool RendixUtil::IsExtensionSupport(const std::string& name)
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl || !gl->glGetStringi)
        return false;
    GLint count = 0;
    gl->glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* s = gl->glGetStringi(GL_EXTENSIONS, GLuint(i));
        if (s && name == reinterpret_cast<const char*>(s))
            return true;
    }
    return false;
}

int RendixUtil::GetMaxSupportTextureUnits()
{
    GLint units = 32;
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions()) {
        TGFXUtils::glCheckError();
        gl->glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
        TGFXUtils::glCheckError();
    }
    return units;
}

VertexLayout RendixUtil::GetSimpleVertexLayout()
{
    VertexLayout layout;
    layout.add(Attrib::Position, 3, AttribType::Float).add(Attrib::TexCoord0, 2, AttribType::Float);
    return layout;
}

std::shared_ptr<Texture> RendixUtil::Image2Texture(const char* path)
{
    if (!path || !TGFXUtils::currentGLFunctions())
        return nullptr;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path, &w, &h, &channels, 4);
    if (!pixels)
        return nullptr;
    const uint32_t name = TGFXUtils::createTexture2D(uint32_t(w), uint32_t(h), false, 0, false, pixels);
    stbi_image_free(pixels);
    if (!name)
        return nullptr;
    // Row 0 of the file is the top row, so readers flip v.
    return std::make_shared<Texture>(name, uint32_t(w), uint32_t(h), true, true);
}

// ---- RendixEngine and accounting ------------------------------------------------------

void RendixEngine::GLFlush()
{
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions())
        gl->glFlush();
}

void RendixEngine::GLFinish()
{
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions())
        gl->glFinish();
}

void RendixEngine::Lock()
{
    while (g_engineLock.test_and_set(std::memory_order_acquire)) {
    }
}

void RendixEngine::Unlock() { g_engineLock.clear(std::memory_order_release); }

void RendixEngine::Release()
{
    Lock();
    FrameBufferPool::ReleaseCurrent();
    RendererPool::ReleaseCurrent();
    ProgramPool::ReleaseCurrent();
    PelluxVRamCalculator::onFree(int(RendixUtil::GetGLContextId() & 0xffffffff), 630, 1024, 1);
    Unlock();
}

bool PelluxVRamCalculator::enable_trace = false;

void PelluxVRamCalculator::setPelluxVRamCalculator(std::shared_ptr<PelluxVRamCalculator> calculator)
{
    std::lock_guard<std::mutex> lock(g_vramLock);
    g_vram = std::move(calculator);
}

void PelluxVRamCalculator::onAllocate(int id, int width, int height, int kind, bool flag)
{
    if (!(enable_trace || kind == 1) || width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> lock(g_vramLock);
    if (g_vram)
        g_vram->doAllocate(int64_t(id), width, height, kind, flag);
}

void PelluxVRamCalculator::onFree(int id, int width, int height, int kind)
{
    if (!enable_trace || width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> lock(g_vramLock);
    if (g_vram)
        g_vram->doFree(int64_t(id), width, height, kind);
}

void PelluxVRamCalculator::onAllocateValid(int width, int height, int id)
{
    if (!enable_trace || width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> lock(g_vramLock);
    if (g_vram)
        g_vram->doAllocateValid(width, height, int64_t(id));
}

}  // namespace rendix

// The render kit's lowest facilities: the GL function table of the current
// context, shader loading from the resource folder, the kit's matrices, the
// current context's identity and the video-memory accounting hook.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "util/GLFunctions.h"

namespace rendix {

class Texture;
struct VertexLayout;

class TGFXUtils {
public:
    // The table of the context current on this thread; null without one.
    static const GLFunctions* currentGLFunctions();
    static bool isHomogeneous() { return true; }
    // rgba: red in bits 0-7 ... alpha in bits 24-31.
    static void setClearColor(const GLFunctions* gl, uint32_t rgba);
    static void setResourceDir(const std::string& dir);
    // resource folder + "/shaders/glsl/" + name + ".bin"
    static std::string fullShaderPath(const std::string& name);
    static std::string loadContent(const std::string& name);
    static std::string getShaderVersion() { return "#version 330\n precision highp float;\n"; }
    static uint32_t loadShader(const std::string& name, uint32_t type);
    static uint32_t loadShader(const std::string& name, const std::string& source, uint32_t type);
    static uint32_t loadProgram(const std::string& vertexName, const std::string& fragmentName);
    static uint32_t loadProgram(const std::string& vertexName, const std::string& vertexSource,
                                const std::string& fragmentName, const std::string& fragmentSource);
    static uint32_t createTexture2D(uint32_t width, uint32_t height, bool, uint32_t, bool alphaOnly,
                                    const void* pixels);
    // Drains the GL error queue; nothing is reported.
    static void glCheckError(const char* file = nullptr, int line = 0);
};

// 4x4 float matrix, column-major, mapping column vectors.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

class Matrix {
public:
    Matrix();
    float& operator()(int row, int column) { return values[4 * column + row]; }
    float operator()(int row, int column) const { return values[4 * column + row]; }
    void Scale(float sx, float sy, float sz);      // M = M * S
    void Translate(float tx, float ty, float tz);  // M = M * T
    Matrix Mul(const Matrix& other);               // M = M * other
    Vector4 Transform(const Vector4& v) const;
    void Rotate(float angle, float x, float y, float z);  // writes the rotation entries only
    void EulerAngles(float ax, float ay, float az);
    void Quaternion(float x, float y, float z, float w);

    float values[16];
};

class RendixUtil {
public:
    static std::string NumToString(int n) { return std::to_string(n); }
    static std::string GetCurrentThreadId();
    static uint64_t GetGLContextId() { return uint64_t(reinterpret_cast<uintptr_t>(currentNativeContext())); }
    static uint64_t GetCurrentThreadContext() { return GetGLContextId(); }
    static bool IsExtensionSupport(const std::string& name);
    static int GetMaxSupportTextureUnits();
    static VertexLayout GetSimpleVertexLayout();
    // A texture owning a new GL name with the decoded image, rows top first; empty on failure.
    static std::shared_ptr<Texture> Image2Texture(const char* path);
};

class RendixEngine {
public:
    static void GLFlush();
    static void GLFinish();
    // Drops the frame-buffer, renderer and program pools of the current context.
    static void Release();
    static void Lock();
    static void Unlock();
};

// Video-memory accounting; reports go to an installed calculator, if any.
class PelluxVRamCalculator {
public:
    virtual ~PelluxVRamCalculator() = default;
    virtual void doAllocate(int64_t id, int width, int height, int kind, bool flag) = 0;
    virtual void doFree(int64_t id, int width, int height, int kind) = 0;
    virtual void doAllocateValid(int width, int height, int64_t id) = 0;

    static void setPelluxVRamCalculator(std::shared_ptr<PelluxVRamCalculator> calculator);
    static void onAllocate(int id, int width, int height, int kind, bool flag);
    static void onFree(int id, int width, int height, int kind);
    static void onAllocateValid(int width, int height, int id);

    static bool enable_trace;
};

}  // namespace rendix

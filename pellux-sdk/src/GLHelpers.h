// The SDK's own thin GL layer: entry points resolved once by name (the
// pellux:: pointers), a registry of context objects by native handle, a GL
// state restorer, small texture, frame-buffer and program helpers, a
// texture-to-frame-buffer copy, fences and the desktop device answers.
// Every function runs on the thread whose context is current.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "components/Component.h"
#include "util/GLFunctions.h"

namespace rendix {
class FrameBuffer;
}

namespace pellux {

#define PELLUX_GL_DECLARE(type, name) extern type name;
PELLUX_GL_FUNCTIONS(PELLUX_GL_DECLARE)
#undef PELLUX_GL_DECLARE

// Fills every pellux:: entry point (null when not found); always true.
bool MakeNativeGLInterface();

struct GLFrameBuffer {
    uint32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    ImageOrigin origin = kImageOriginTopLeft;
};

// Registers itself under a native handle (the first object of a handle stays).
class GLContext {
public:
    explicit GLContext(void* nativeHandle);
    virtual ~GLContext();
    static GLContext* CurrentContext();
    static void* GetCurrentNativeHandle();
    virtual bool isAdopted() const { return false; }

private:
    std::weak_ptr<void> m_self;
};

// Saves the GL state it knows at construction and puts it back at destruction.
class GLRestorer {
public:
    GLRestorer();
    ~GLRestorer();

private:
    int32_t viewport[4] = {0, 0, 0, 0};
    int32_t scissorEnabled = 0;
    int32_t scissorBox[4] = {0, 0, 0, 0};
    int32_t frameBuffer = 0;
    int32_t program = 0;
    int32_t activeTexture = 0;
    int32_t texture2D = 0;
    int32_t arrayBuffer = 0;
    int32_t elementArrayBuffer = 0;
    int32_t vertexArray = 0;
    int32_t blendEnabled = 0;
    int32_t blend[7] = {0, 0, 0, 0, 0, 0, 0};
};

// The major version of an OpenGL ES context; -1 for desktop OpenGL.
int GetGLVersion();
int GetGLVersion(const std::string& versionText);
bool IsDesktopGL();
bool IsDesktopGL(const std::string& versionText);
std::unique_ptr<GLTexture> CreateTexture(uint32_t target, int width, int height, ImageOrigin origin);
void ActiveTexture(uint32_t unit, uint32_t texture);
void BindTextureToFrameBuffer(const GLTexture* texture, const GLFrameBuffer* frameBuffer);
// Null (with a line on standard output) when the frame buffer is incomplete.
std::unique_ptr<GLFrameBuffer> CreateFrameBuffer(const GLTexture* texture, ImageOrigin origin);
uint32_t CreateProgram(const std::string& vertex, const std::string& fragment);
uint32_t LoadShader(uint32_t type, const std::string& source);
void clearColor(const std::shared_ptr<rendix::FrameBuffer>& frameBuffer);
bool checkGLTextureValid(const GLTexture& texture);

// Copies a texture onto a whole frame buffer with a fixed quad drawn from a
// vertex array: "#version 100" shaders where the context builds them (Mesa's
// 3.3 core context does), else the same in GLSL 330.
class TextureCopyRender {
public:
    ~TextureCopyRender();
    void draw(const GLFrameBuffer* frameBuffer, const GLTexture* texture);
    void releaseGPUResource();

private:
    void initProgram();
    uint32_t program = 0;
    uint32_t vertexArray = 0;
    uint32_t vertexBuffer = 0;
    int positionLocation = -1;
    int texCoordLocation = -1;
    std::vector<float> vertices;
};

class PelluxFenceUtils {
public:
    static void MakeFence(const std::shared_ptr<GLContext>&, void**) {}
    static void WaitFence(const std::shared_ptr<GLContext>&, void**) {}
    static void DestroyFence(const std::shared_ptr<GLContext>&, void**) {}
};

namespace device {
class InfoManager {
public:
    virtual ~InfoManager() = default;
    virtual bool isTemplateSupported(const std::string& templateJson) = 0;
    virtual bool isAbilitySupported(const std::string& ability) = 0;
    virtual std::string getPefReportDeviceInfo() = 0;
};
// Desktop answers: everything is supported; the device text is "mac".
class macDeviceInfoManagerImpl : public InfoManager {
public:
    bool isTemplateSupported(const std::string&) override { return true; }
    bool isAbilitySupported(const std::string&) override { return true; }
    std::string getPefReportDeviceInfo() override { return "mac"; }
};
}  // namespace device

}  // namespace pellux

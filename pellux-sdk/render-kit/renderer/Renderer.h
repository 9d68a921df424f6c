// Render passes of the kit: the renderer base, the simple renderer (an
// indexed mesh drawn with one program, inputs sampled as "s_texColor",
// "s_texColor1", ...), the pass-through empty renderer, and the per-context
// renderer and program pools.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framebuffer/FrameBuffer.h"
#include "parameter/Parameter.h"
#include "util/GLFunctions.h"

namespace rendix {

using ParameterMap = std::map<std::string, std::shared_ptr<void>>;
using FrameBufferList = std::vector<std::shared_ptr<FrameBuffer>>;

extern const float SIMPLE_VERTEX[20];
extern const float SIMPLE_VERTEX_FLIP_Y[20];
extern const uint16_t SIMPLE_INDEX[6];
extern const char* const MVP_PARAMETER_KEY;
extern const char* const VERTEX_PARAMETER_KEY;
extern const char* const INDEX_PARAMETER_KEY;

class Renderer : public Ref, public std::enable_shared_from_this<Renderer> {
public:
    Renderer() : Ref(true) {}
    // Gives a pooled renderer back to the current context's pool at 0.
    void DecreaseRef() override;
    virtual bool Init() = 0;
    virtual std::string GetId() const = 0;
    virtual void SetId(const std::string& id) = 0;
    virtual std::string GetParentId() const = 0;
    virtual void SetParentId(const std::string& id) = 0;
    virtual bool Update(const ParameterMap& params) = 0;
    virtual void SetInput(const std::shared_ptr<FrameBuffer>& input) = 0;
    virtual void SetInput(const FrameBufferList& inputs) = 0;
    virtual void SetOutput(const std::shared_ptr<FrameBuffer>& output) = 0;
    virtual void SetOutputSize(uint32_t, uint32_t) {}
    virtual uint32_t GetSpecifiedOutputWidth() const { return 0; }
    virtual uint32_t GetSpecifiedOutputHeight() const { return 0; }
    virtual std::shared_ptr<FrameBuffer> GetOutput() const = 0;
    virtual void Render();
    virtual void Enable(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void PostRender() = 0;
    virtual void Release() = 0;
    virtual std::string getRendererType() const = 0;
    virtual void RestoreGraphicsCache() {}
    virtual void FreeGraphicsCache() {}
    virtual int64_t GetGraphicsMemory() { return 0; }
    virtual void Debug(bool) {}
    virtual void SetProcessorCache(void* cache) { processorCache = cache; }

    void* processorCache = nullptr;
    int32_t poolIndex = -1;
};

class SimpleRenderer : public Renderer {
public:
    SimpleRenderer(std::string vertexShader = "vs_simple", std::string fragmentShader = "fs_simple")
        : vertexShaderName(std::move(vertexShader)), fragmentShaderName(std::move(fragmentShader))
    {}
    ~SimpleRenderer() override;

    bool Init() override;
    std::string GetId() const override { return rendererId; }
    void SetId(const std::string& id) override { rendererId = id; }
    std::string GetParentId() const override { return parentRendererId; }
    void SetParentId(const std::string& id) override { parentRendererId = id; }
    bool Update(const ParameterMap&) override { return true; }
    void SetInput(const std::shared_ptr<FrameBuffer>& input) override { SetInput(FrameBufferList{input}); }
    void SetInput(const FrameBufferList& inputs) override { inputBuffers = inputs; }
    void SetOutput(const std::shared_ptr<FrameBuffer>& output) override { outputBuffer = output; }
    void SetOutputSize(uint32_t w, uint32_t h) override
    {
        specifiedOutputWidth = w;
        specifiedOutputHeight = h;
    }
    uint32_t GetSpecifiedOutputWidth() const override { return specifiedOutputWidth; }
    uint32_t GetSpecifiedOutputHeight() const override { return specifiedOutputHeight; }
    std::shared_ptr<FrameBuffer> GetOutput() const override { return outputBuffer; }
    void Render() override;
    void Enable(bool e) override { enabled = e; }
    bool IsEnabled() const override { return enabled; }
    void PostRender() override;
    void Release() override;
    std::string getRendererType() const override { return "SimpleRenderer"; }
    void RestoreGraphicsCache() override;
    void FreeGraphicsCache() override;

    virtual void SetVertices(const float* vertices, uint32_t vertexBytes, const VertexLayout& layout,
                             const uint16_t* indices, uint32_t indexBytes, bool ownsVertices, bool ownsIndices);
    virtual void SetVertices(const float* vertices, uint32_t vertexBytes, const VertexLayout& layout, bool owns);
    virtual void SetUniformTexture2D(const std::string& name, const Texture& texture, uint32_t unit);
    virtual void SetUniformVec4(const std::string& name, float x, float y, float z, float w);
    virtual void SetUniformVec4(const std::string& name, const float* values, uint32_t count);
    virtual void BindInput();
    virtual void BindRenderState();
    virtual void BindOutput();
    virtual void BindParameters();
    virtual void CheckTextureValid() {}

    void SetUniformMat4(const std::string& name, const float* m);
    void SetParameter(const std::string& name, const std::function<std::shared_ptr<Parameter>()>& factory);
    void SetVertices(const std::shared_ptr<Parameter>& vertices);
    void SetIndices(const std::shared_ptr<Parameter>& indices, uint32_t byteSize);
    void SetIndices(const uint16_t* indices, uint32_t bytes, bool owns);
    void SetClearColor(uint32_t rgba) { clearColor = rgba; }
    void PerformRendering();
    FrameBufferList GetInput() const { return inputBuffers; }
    std::map<std::string, std::shared_ptr<Parameter>> GetParams() const { return parameters; }

    std::string rendererId;
    std::string parentRendererId;
    std::map<std::string, std::shared_ptr<Parameter>> parameters;
    std::string vertexShaderName;
    std::string fragmentShaderName;
    std::shared_ptr<Program> shaderProgram;
    FrameBufferList inputBuffers;
    std::shared_ptr<FrameBuffer> outputBuffer;
    uint32_t specifiedOutputWidth = 0;
    uint32_t specifiedOutputHeight = 0;
    bool enabled = true;
    uint32_t indexCount = 0;
    uint32_t drawMode = GL_TRIANGLES;
    uint32_t clearColor = 0;
    uint32_t vertexArray = 0;
};

// Renders nothing: its first input becomes its output. Disabled by every Update.
class EmptyRenderer : public Renderer {
public:
    bool Init() override { return true; }
    std::string GetId() const override { return rendererId; }
    void SetId(const std::string& id) override { rendererId = id; }
    std::string GetParentId() const override { return parentRendererId; }
    void SetParentId(const std::string& id) override { parentRendererId = id; }
    bool Update(const ParameterMap&) override
    {
        Enable(false);
        return true;
    }
    void SetInput(const std::shared_ptr<FrameBuffer>& input) override { inputBuffers = {input}; }
    void SetInput(const FrameBufferList& inputs) override { inputBuffers = inputs; }
    void SetOutput(const std::shared_ptr<FrameBuffer>& output) override { outputBuffer = output; }
    std::shared_ptr<FrameBuffer> GetOutput() const override { return outputBuffer; }
    void Render() override;
    void Enable(bool e) override { enabled = e; }
    bool IsEnabled() const override { return enabled; }
    void PostRender() override {}
    void Release() override {}
    std::string getRendererType() const override { return "EmptyRenderer"; }

    std::string rendererId;
    std::string parentRendererId;
    bool enabled = false;
    FrameBufferList inputBuffers;
    std::shared_ptr<FrameBuffer> outputBuffer;
};

class ProgramPool {
public:
    static std::shared_ptr<ProgramPool> FromCurrentContext();
    static void ReleaseCurrent();
    std::shared_ptr<Program> ObtainProgram(const std::string& vertex, const std::string& fragment);
    void ReleaseProgram(const std::shared_ptr<Program>& program);

private:
    std::map<std::string, std::deque<std::shared_ptr<Program>>> m_free;
};

class RendererPool {
public:
    static std::shared_ptr<RendererPool> FromCurrentContext();
    static void ReleaseCurrent();

    template <typename R>
    std::shared_ptr<R> ObtainRenderer()
    {
        const int32_t kind = int32_t(renderer_family<R>());
        if (m_free.size() <= size_t(kind))
            m_free.resize(size_t(kind) + 1);
        auto& queue = m_free[size_t(kind)];
        if (!queue.empty()) {
            auto r = std::static_pointer_cast<R>(queue.front());
            queue.pop_front();
            r->IncreaseRef(1);
            return r;
        }
        auto r = std::make_shared<R>();
        r->SetRetain(false);
        r->Init();
        r->poolIndex = kind;
        return r;
    }
    // A simple renderer drawing its input over the whole output with the shared quad.
    std::shared_ptr<SimpleRenderer> ObtainCopyRenderer();
    void ReleaseRenderer(const std::shared_ptr<Renderer>& renderer);

    template <typename R>
    static size_t renderer_family()
    {
        static const size_t family = family_count_++;
        return family;
    }

private:
    static std::atomic<size_t> family_count_;
    std::vector<std::deque<std::shared_ptr<Renderer>>> m_free;
    std::shared_ptr<VertexParameter> m_copyVertices;
    std::shared_ptr<IndexParameter> m_copyIndices;
};

}  // namespace rendix

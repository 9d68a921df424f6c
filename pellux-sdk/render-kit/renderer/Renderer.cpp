#include "renderer/Renderer.h"

#include <mutex>
#include <unordered_map>

#include "util/RendixUtil.h"

namespace rendix {

const float SIMPLE_VERTEX[20] = {-1, -1, 0, 0, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0};
const float SIMPLE_VERTEX_FLIP_Y[20] = {-1, 1, 0, 0, 0, -1, -1, 0, 0, 1, 1, -1, 0, 1, 1, 1, 1, 0, 1, 0};
const uint16_t SIMPLE_INDEX[6] = {0, 1, 2, 2, 3, 0};
const char* const MVP_PARAMETER_KEY = "mvp";
const char* const VERTEX_PARAMETER_KEY = "vertex";
const char* const INDEX_PARAMETER_KEY = "index";

std::atomic<size_t> RendererPool::family_count_{0};

void Renderer::DecreaseRef()
{
    if (m_retain || m_refCount == 0)
        return;
    if (--m_refCount == 0)
        RendererPool::FromCurrentContext()->ReleaseRenderer(shared_from_this());
}

void Renderer::Render()
{
    if (auto out = GetOutput())
        PelluxVRamCalculator::onAllocateValid(int(out->width), int(out->height), int(out->frameBuffer));
}

// ---- SimpleRenderer ---------------------------------------------------------------

SimpleRenderer::~SimpleRenderer() = default;

bool SimpleRenderer::Init()
{
    shaderProgram = ProgramPool::FromCurrentContext()->ObtainProgram(vertexShaderName, fragmentShaderName);
    SetVertices(SIMPLE_VERTEX, sizeof(SIMPLE_VERTEX), RendixUtil::GetSimpleVertexLayout(), SIMPLE_INDEX,
                sizeof(SIMPLE_INDEX), false, false);
    return true;
}

void SimpleRenderer::SetParameter(const std::string& name, const std::function<std::shared_ptr<Parameter>()>& factory)
{
    std::shared_ptr<Parameter> fresh = factory();
    auto it = parameters.find(name);
    if (it != parameters.end() && it->second && it->second != fresh)
        it->second->Release();
    parameters[name] = fresh;
}

void SimpleRenderer::SetVertices(const float* vertices, uint32_t vertexBytes, const VertexLayout& layout,
                                 const uint16_t* indices, uint32_t indexBytes, bool ownsVertices, bool ownsIndices)
{
    SetVertices(vertices, vertexBytes, layout, ownsVertices);
    SetIndices(indices, indexBytes, ownsIndices);
}

void SimpleRenderer::SetVertices(const float* vertices, uint32_t vertexBytes, const VertexLayout& layout, bool owns)
{
    SetParameter(VERTEX_PARAMETER_KEY,
                 [&] { return std::make_shared<VertexParameter>(vertices, vertexBytes, layout, owns); });
}

void SimpleRenderer::SetVertices(const std::shared_ptr<Parameter>& vertices)
{
    SetParameter(VERTEX_PARAMETER_KEY, [&] { return vertices; });
}

void SimpleRenderer::SetIndices(const std::shared_ptr<Parameter>& indices, uint32_t byteSize)
{
    indexCount = byteSize / 2;
    SetParameter(INDEX_PARAMETER_KEY, [&] { return indices; });
}

void SimpleRenderer::SetIndices(const uint16_t* indices, uint32_t bytes, bool owns)
{
    SetIndices(std::make_shared<IndexParameter>(indices, bytes, owns), bytes);
}

void SimpleRenderer::SetUniformTexture2D(const std::string& name, const Texture& texture, uint32_t unit)
{
    auto it = parameters.find(name);
    if (it != parameters.end()) {
        if (auto p = std::dynamic_pointer_cast<Texture2DParameter>(it->second)) {
            p->UpdateValue(texture);
            return;
        }
    }
    parameters[name] = std::make_shared<Texture2DParameter>(name, texture, unit);
}

void SimpleRenderer::SetUniformVec4(const std::string& name, float x, float y, float z, float w)
{
    auto it = parameters.find(name);
    if (it != parameters.end()) {
        if (auto p = std::dynamic_pointer_cast<Vec4Parameter>(it->second)) {
            p->UpdateValue(x, y, z, w);
            return;
        }
    }
    parameters[name] = std::make_shared<Vec4Parameter>(name, x, y, z, w);
}

void SimpleRenderer::SetUniformVec4(const std::string& name, const float* values, uint32_t count)
{
    auto it = parameters.find(name);
    if (it != parameters.end()) {
        if (auto p = std::dynamic_pointer_cast<Vec4Parameter>(it->second)) {
            p->UpdateValue(values, count);
            return;
        }
    }
    parameters[name] = std::make_shared<Vec4Parameter>(name, values, count);
}

void SimpleRenderer::SetUniformMat4(const std::string& name, const float* m)
{
    SetParameter(name, [&] { return std::make_shared<Mat4Parameter>(name, m); });
}

void SimpleRenderer::BindInput()
{
    for (size_t i = 0; i < inputBuffers.size(); ++i) {
        const auto& fb = inputBuffers[i];
        if (!fb)
            continue;
        const std::string sampler = i == 0 ? std::string("s_texColor") : "s_texColor" + std::string(1, char('0' + i));
        SetUniformTexture2D(sampler, Texture(fb->texture, fb->width, fb->height), uint32_t(i));
    }
}

void SimpleRenderer::BindOutput()
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    if (outputBuffer) {
        gl->glViewport(0, 0, GLsizei(outputBuffer->width), GLsizei(outputBuffer->height));
        gl->glBindFramebuffer(GL_FRAMEBUFFER, outputBuffer->frameBuffer);
    } else {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void SimpleRenderer::BindParameters()
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    if (vertexArray == 0) {
        TGFXUtils::glCheckError();
        gl->glGenVertexArrays(1, &vertexArray);
        TGFXUtils::glCheckError();
    }
    gl->glBindVertexArray(vertexArray);
    const uint32_t program = shaderProgram ? shaderProgram->program : 0;
    for (auto& p : parameters)
        if (p.second)
            p.second->Bind(program);
}

void SimpleRenderer::BindRenderState()
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    TGFXUtils::glCheckError();
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    TGFXUtils::setClearColor(gl, clearColor);
    gl->glClearStencil(0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    TGFXUtils::glCheckError();
}

void SimpleRenderer::PerformRendering()
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    TGFXUtils::glCheckError();
    gl->glUseProgram(shaderProgram ? shaderProgram->program : 0);
    gl->glBindVertexArray(vertexArray);
    gl->glDrawElements(drawMode, GLsizei(indexCount), GL_UNSIGNED_SHORT, nullptr);
    gl->glFlush();
    TGFXUtils::glCheckError();
}

void SimpleRenderer::PostRender()
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (gl && vertexArray != 0) {
        gl->glBindVertexArray(0);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void SimpleRenderer::Render()
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    Debug(false);
    TGFXUtils::glCheckError();
    RestoreGraphicsCache();
    gl->glUseProgram(shaderProgram ? shaderProgram->program : 0);
    BindInput();
    BindOutput();
    if (outputBuffer)
        PelluxVRamCalculator::onAllocateValid(int(outputBuffer->width), int(outputBuffer->height),
                                              int(outputBuffer->frameBuffer));
    // Blending of the caller would mix the pass with the cleared target.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_DEPTH_TEST);
    BindParameters();
    BindRenderState();
    CheckTextureValid();
    PerformRendering();
    PostRender();
    TGFXUtils::glCheckError();
    Debug(true);
}

void SimpleRenderer::FreeGraphicsCache()
{
    if (shaderProgram) {
        shaderProgram->DecreaseRef();
        shaderProgram.reset();
    }
    for (auto& p : parameters)
        if (p.second)
            p.second->Release();
}

void SimpleRenderer::RestoreGraphicsCache()
{
    if (!shaderProgram)
        shaderProgram = ProgramPool::FromCurrentContext()->ObtainProgram(vertexShaderName, fragmentShaderName);
}

void SimpleRenderer::Release()
{
    FreeGraphicsCache();
    parameters.clear();
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (vertexArray != 0 && gl) {
        gl->glDeleteVertexArrays(1, &vertexArray);
        vertexArray = 0;
    }
    RendixEngine::GLFlush();
}

void EmptyRenderer::Render()
{
    if (outputBuffer)
        outputBuffer->DecreaseRef();
    outputBuffer = inputBuffers.empty() ? nullptr : inputBuffers.front();
}

// ---- Pools ----------------------------------------------------------------------------

namespace {
std::mutex g_programPoolLock;
std::unordered_map<void*, std::shared_ptr<ProgramPool>> g_programPools;
std::mutex g_rendererPoolLock;
std::unordered_map<void*, std::shared_ptr<RendererPool>> g_rendererPools;
}  // namespace

std::shared_ptr<ProgramPool> ProgramPool::FromCurrentContext()
{
    std::lock_guard<std::mutex> lock(g_programPoolLock);
    auto& pool = g_programPools[currentNativeContext()];
    if (!pool)
        pool = std::make_shared<ProgramPool>();
    return pool;
}

void ProgramPool::ReleaseCurrent()
{
    std::lock_guard<std::mutex> lock(g_programPoolLock);
    auto it = g_programPools.find(currentNativeContext());
    if (it == g_programPools.end())
        return;
    for (auto& list : it->second->m_free)
        for (auto& p : list.second)
            p->Release();
    g_programPools.erase(it);
}

std::shared_ptr<Program> ProgramPool::ObtainProgram(const std::string& vertex, const std::string& fragment)
{
    auto& list = m_free[vertex + "#" + fragment];
    if (list.empty())
        list.push_back(std::make_shared<Program>(vertex, fragment, TGFXUtils::loadProgram(vertex, fragment)));
    std::shared_ptr<Program> p = list.front();
    list.pop_front();
    if (p->GetRefCount() == 0)
        p->IncreaseRef(1);
    return p;
}

void ProgramPool::ReleaseProgram(const std::shared_ptr<Program>& program)
{
    m_free[program->vertexShader + "#" + program->fragmentShader].push_back(program);
}

std::shared_ptr<RendererPool> RendererPool::FromCurrentContext()
{
    std::lock_guard<std::mutex> lock(g_rendererPoolLock);
    auto& pool = g_rendererPools[currentNativeContext()];
    if (!pool)
        pool = std::make_shared<RendererPool>();
    return pool;
}

void RendererPool::ReleaseCurrent()
{
    std::shared_ptr<RendererPool> pool;
    {
        std::lock_guard<std::mutex> lock(g_rendererPoolLock);
        auto it = g_rendererPools.find(currentNativeContext());
        if (it == g_rendererPools.end())
            return;
        pool = it->second;
        g_rendererPools.erase(it);
    }
    // Released outside the registry lock: a renderer's release gives its
    // program back to the program pool.
    for (auto& queue : pool->m_free)
        for (auto& r : queue)
            r->Release();
    pool->m_free.clear();
}

std::shared_ptr<SimpleRenderer> RendererPool::ObtainCopyRenderer()
{
    auto r = ObtainRenderer<SimpleRenderer>();
    if (!m_copyVertices)
        m_copyVertices = std::make_shared<VertexParameter>(SIMPLE_VERTEX, uint32_t(sizeof(SIMPLE_VERTEX)),
                                                           RendixUtil::GetSimpleVertexLayout(), false);
    if (!m_copyIndices)
        m_copyIndices = std::make_shared<IndexParameter>(SIMPLE_INDEX, uint32_t(sizeof(SIMPLE_INDEX)), false);
    r->SetVertices(m_copyVertices);
    r->SetIndices(m_copyIndices, m_copyIndices->size);
    return r;
}

void RendererPool::ReleaseRenderer(const std::shared_ptr<Renderer>& renderer)
{
    if (renderer->poolIndex >= 0 && size_t(renderer->poolIndex) < m_free.size()) {
        renderer->SetOutput(nullptr);
        renderer->SetOutputSize(0, 0);
        m_free[size_t(renderer->poolIndex)].push_back(renderer);
        return;
    }
    renderer->Release();
}

}  // namespace rendix

#include "PelluxRenderer.h"

#include <mutex>

namespace pelluxrenderer {

using rendix::FrameBuffer;

const char* const kInputScaledWidth = "input_scaled_width";
const char* const kInputScaledHeight = "input_scaled_height";
const char* const kCanvasWidth = "canvas_width";
const char* const kCanvasHeight = "canvas_height";
const char* const kTimestampMs = "timestamp_ms";
const char* const kPelluxRenderItems = "pellux_render_items";

// ---- Centres -----------------------------------------------------------------------

std::shared_ptr<FrameBuffer> FrameBufferCenter::GetData(const std::string& name) const
{
    auto it = m_map.find(name);
    return it == m_map.end() ? nullptr : it->second;
}

void FrameBufferCenter::SetData(const std::string& name, const std::shared_ptr<FrameBuffer>& fb)
{
    auto it = m_map.find(name);
    if (it != m_map.end()) {
        if (it->second == fb)
            return;
        if (it->second && it->second->GetRefCount() != 0)
            it->second->DecreaseRef();
    }
    if (!fb) {
        if (it != m_map.end())
            m_map.erase(it);
        return;
    }
    m_map[name] = fb;
}

std::shared_ptr<FrameBuffer> FrameBufferCenter::ObtainFrameBuffer(const std::string& name, uint32_t width,
                                                                  uint32_t height)
{
    if (width == 0 || height == 0)
        return nullptr;
    auto fb = rendix::FrameBufferPool::FromCurrentContext()->ObtainFrameBuffer(width, height, false);
    SetData(name, fb);
    return fb;
}

void FrameBufferCenter::RemoveData(const std::string& name)
{
    auto it = m_map.find(name);
    if (it == m_map.end())
        return;
    if (it->second)
        it->second->DecreaseRef();
    m_map.erase(it);
}

void FrameBufferCenter::Release()
{
    for (auto& kv : m_map) {
        const auto& fb = kv.second;
        if (!fb)
            continue;
        if (fb->IsRetained()) {
            if (fb->frameBuffer != 0)
                fb->Release();
        } else {
            fb->DecreaseRef();
        }
    }
    m_map.clear();
}

std::shared_ptr<rendix::Texture> TextureCenter::GetData(const std::string& name) const
{
    auto it = m_map.find(name);
    return it == m_map.end() ? nullptr : it->second;
}

void TextureCenter::SetData(const std::string& name, const std::shared_ptr<rendix::Texture>& texture)
{
    auto it = m_map.find(name);
    if (it != m_map.end() && it->second && it->second != texture)
        it->second->Release();
    m_map[name] = texture;
}

void TextureCenter::Release()
{
    for (auto& kv : m_map)
        if (kv.second)
            kv.second->Release();
    m_map.clear();
}

void ParameterCenter::SetData(ParameterType type, const std::shared_ptr<rendix::Parameter>& parameter)
{
    auto it = m_map.find(type);
    if (it != m_map.end() && it->second && it->second != parameter)
        it->second->Release();
    m_map[type] = parameter;
}

std::shared_ptr<rendix::Parameter>
ParameterCenter::ObtainData(ParameterType type, const std::function<std::shared_ptr<rendix::Parameter>()>& factory)
{
    auto it = m_map.find(type);
    if (it != m_map.end())
        return it->second;
    if (!factory)
        return nullptr;
    auto p = factory();
    m_map[type] = p;
    return p;
}

void ParameterCenter::Release()
{
    for (auto& kv : m_map)
        if (kv.second)
            kv.second->Release();
    m_map.clear();
}

namespace {
std::mutex g_globalLocker;
std::unordered_map<void*, std::shared_ptr<PelluxGraphicsDataCenter>> g_instances;
std::mutex g_resourceLock;
std::unique_ptr<std::string> g_resourceDir;
}  // namespace

std::shared_ptr<PelluxGraphicsDataCenter> PelluxGraphicsDataCenter::FromCurrentContext()
{
    std::lock_guard<std::mutex> lock(g_globalLocker);
    auto& centre = g_instances[rendix::currentNativeContext()];
    if (!centre)
        centre = std::make_shared<PelluxGraphicsDataCenter>();
    return centre;
}

void PelluxGraphicsDataCenter::FreeGraphicsCache()
{
    std::lock_guard<std::mutex> lock(g_globalLocker);
    rendix::ProgramPool::ReleaseCurrent();
    auto it = g_instances.find(rendix::currentNativeContext());
    if (it != g_instances.end() && it->second->textureCenter)
        it->second->textureCenter->Release();
}

void PelluxGraphicsDataCenter::ReleaseCurrent()
{
    std::shared_ptr<PelluxGraphicsDataCenter> kept;
    {
        std::lock_guard<std::mutex> lock(g_globalLocker);
        auto it = g_instances.find(rendix::currentNativeContext());
        if (it == g_instances.end())
            return;
        kept = it->second;
        g_instances.erase(it);
    }
    // Released outside the registry lock: giving frame buffers back takes
    // the pools' locks.
    kept->textureCenter->Release();
    for (auto& kv : kept->frameBufferCenters)
        kv.second->Release();
    kept->frameBufferCenters.clear();
    if (kept->parameterCenter)
        kept->parameterCenter->Release();
}

FrameBufferCenterPtr PelluxGraphicsDataCenter::FrameBufferCenter(const void* key)
{
    auto& centre = frameBufferCenters[key];
    if (!centre)
        centre = std::make_shared<pelluxrenderer::FrameBufferCenter>();
    return centre;
}

void PelluxGraphicsDataCenter::ReleaseFrameBufferCenter(const void* key)
{
    auto it = frameBufferCenters.find(key);
    if (it == frameBufferCenters.end())
        return;
    it->second->Release();
    frameBufferCenters.erase(it);
}

// ---- Renderers ----------------------------------------------------------------------

void PelluxSimpleRenderer::SetVertices(const float* vertices, uint32_t vertexBytes, const rendix::VertexLayout& layout,
                                       const uint16_t* indices, uint32_t indexBytes, bool ownsVertices,
                                       bool ownsIndices)
{
    auto centre = PelluxGraphicsDataCenter::FromCurrentContext()->parameterCenter;
    if (vertices == rendix::SIMPLE_VERTEX || vertices == rendix::SIMPLE_VERTEX_FLIP_Y) {
        const auto type =
            vertices == rendix::SIMPLE_VERTEX ? ParameterCenter::kSimpleVertex : ParameterCenter::kSimpleVertexFlipY;
        rendix::SimpleRenderer::SetVertices(centre->ObtainData(
            type, [&] { return std::make_shared<rendix::VertexParameter>(vertices, vertexBytes, layout, false); }));
    } else {
        SetVertices(vertices, vertexBytes, layout, ownsVertices);
    }
    if (indices == rendix::SIMPLE_INDEX) {
        auto p = centre->ObtainData(ParameterCenter::kSimpleIndex, [&] {
            return std::make_shared<rendix::IndexParameter>(indices, indexBytes, false);
        });
        SetIndices(p, indexBytes);
    } else {
        SetIndices(indices, indexBytes, ownsIndices);
    }
}

void PelluxSimpleRenderer::SetVertices(const float* vertices, uint32_t vertexBytes, const rendix::VertexLayout& layout,
                                       bool owns)
{
    // Per-frame geometry (frame-buffer copies) keeps one buffer of its own.
    auto it = parameters.find(rendix::VERTEX_PARAMETER_KEY);
    if (it != parameters.end()) {
        auto own = std::dynamic_pointer_cast<rendix::VertexParameter>(it->second);
        if (own && own->ownsData && own->UpdateData(vertices, vertexBytes)) {
            if (owns)
                delete[] vertices;
            return;
        }
    }
    if (!owns) {
        // Keep a copy, so the caller's array may go at once.
        float* copy = new float[vertexBytes / sizeof(float)];
        std::copy(vertices, vertices + vertexBytes / sizeof(float), copy);
        vertices = copy;
        owns = true;
    }
    rendix::SimpleRenderer::SetVertices(vertices, vertexBytes, layout, owns);
}

void PelluxCropRenderer::UpdateCropParameters()
{
    const rendix::Vector4 corners[4] = {transform.Transform({0, 0, 0, 1}), transform.Transform({0, 1, 0, 1}),
                                        transform.Transform({1, 1, 0, 1}), transform.Transform({1, 0, 0, 1})};
    const float positions[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    vertices.assign(20, 0);
    for (int i = 0; i < 4; ++i) {
        vertices[size_t(i) * 5 + 0] = positions[i][0];
        vertices[size_t(i) * 5 + 1] = positions[i][1];
        vertices[size_t(i) * 5 + 3] = corners[i].x;
        vertices[size_t(i) * 5 + 4] = corners[i].y;
    }
    SetVertices(vertices.data(), 80, rendix::RendixUtil::GetSimpleVertexLayout(), rendix::SIMPLE_INDEX, 12, false,
                false);
}

void PelluxCropRenderer::BindParameters()
{
    UpdateCropParameters();
    PelluxSimpleRenderer::BindParameters();
}

std::shared_ptr<rendix::Renderer> PelluxRendererFactory::CreateRenderer(const PelluxRenderGraph::RendererDescription& d)
{
    const std::string vs = d.vertexShader.empty() ? "vs_simple" : d.vertexShader;
    const std::string fs = d.fragmentShader.empty() ? "fs_simple" : d.fragmentShader;
    switch (d.type) {
    case 1: return std::make_shared<rendix::EmptyRenderer>();
    case 2: return std::make_shared<PelluxSimpleRenderer>(vs, fs);
    case 3: return std::make_shared<PelluxCropRenderer>();
    default:
        // Sticker, scale, LUT, face-stretch, chroma, colour-adjustment and
        // beauty renderers are not built; their nodes pass their inputs on.
        return nullptr;
    }
}

void PelluxRenderer::SetResourceDir(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    g_resourceDir.reset(new std::string(dir));
    rendix::TGFXUtils::setResourceDir(dir);
}

std::string PelluxRenderer::GetResourceDir()
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    std::string dir = g_resourceDir ? *g_resourceDir : std::string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

bool PelluxRenderer::IsResDirInvalid()
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    return !g_resourceDir;
}

}  // namespace pelluxrenderer

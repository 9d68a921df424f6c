#include "PelluxProcessorCache.h"

#include "PelluxRenderer.h"
#include "RenderEngine.h"
#include "RenderTree.h"

namespace pellux {

PelluxProcessorCache::PelluxProcessorCache()
{
    m_renderers.max_load_factor(1.0f);
    m_targetFramebuffers.max_load_factor(1.0f);
    m_pagLayerRenderers.max_load_factor(1.0f);
}

PelluxProcessorCache::~PelluxProcessorCache() { freeCache(nullptr); }

std::shared_ptr<rendix::Renderer> PelluxProcessorCache::acquireRenderer(const std::shared_ptr<RenderTreeNode>& node)
{
    if (!node)
        return nullptr;
    auto it = m_renderers.find(node->id);
    if (it != m_renderers.end())
        return it->second;
    std::shared_ptr<rendix::Renderer> renderer = RendererFactory::CreateRenderer(node);
    if (!renderer)
        return nullptr;
    renderer->Init();
    renderer->SetProcessorCache(this);
    m_renderers[node->id] = renderer;
    return renderer;
}

void PelluxProcessorCache::releaseRenderer(const std::string& id)
{
    auto it = m_renderers.find(id);
    if (it == m_renderers.end())
        return;
    if (it->second)
        it->second->Release();
    m_renderers.erase(it);
}

std::shared_ptr<rendix::FrameBuffer> PelluxProcessorCache::getTargetFramebuffer(const std::string& name) const
{
    auto it = m_targetFramebuffers.find(name);
    return it == m_targetFramebuffers.end() ? nullptr : it->second;
}

void PelluxProcessorCache::giveBack(const std::shared_ptr<rendix::FrameBuffer>& fb)
{
    if (!fb)
        return;
    if (fb->IsRetained()) {
        if (fb->frameBuffer != 0)
            fb->Release();
    } else {
        fb->DecreaseRef();
    }
}

void PelluxProcessorCache::setTargetFramebuffer(const std::string& name, const std::shared_ptr<rendix::FrameBuffer>& fb)
{
    pelluxrenderer::PelluxGraphicsDataCenter::FromCurrentContext()->FrameBufferCenter(this)->SetData(name, fb);
    auto it = m_targetFramebuffers.find(name);
    if (it != m_targetFramebuffers.end()) {
        if (fb && it->second == fb)
            return;
        giveBack(it->second);
        if (!fb) {
            m_targetFramebuffers.erase(it);
            return;
        }
    } else if (!fb) {
        return;
    }
    if (!fb->IsRetained())
        fb->IncreaseRef(1);
    m_targetFramebuffers[name] = fb;
}

bool PelluxProcessorCache::getPAGLayerRenderer(uint64_t id, std::shared_ptr<PAGLayerRenderer>& out) const
{
    auto it = m_pagLayerRenderers.find(id);
    if (it == m_pagLayerRenderers.end())
        return false;
    out = it->second;
    return true;
}

void PelluxProcessorCache::savePAGLayerRenderer(uint64_t id, const std::shared_ptr<PAGLayerRenderer>& renderer)
{
    m_pagLayerRenderers[id] = renderer;
}

void PelluxProcessorCache::freeCache(entityx::EntityManager*)
{
    for (auto& kv : m_renderers)
        if (kv.second)
            kv.second->Release();
    m_renderers.clear();
    for (auto& kv : m_targetFramebuffers)
        giveBack(kv.second);
    m_targetFramebuffers.clear();
    // No PAG layer renderer is ever saved (no PAG renderer is built).
    m_pagLayerRenderers.clear();
    rendix::RendixEngine::GLFlush();
}

}  // namespace pellux

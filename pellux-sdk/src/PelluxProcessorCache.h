// The GL-side objects of one effect world that outlive a frame: one renderer
// per render-tree node, the named target frame buffers, and PAG layer
// renderers by id. Every target frame buffer is also registered in the
// frame-buffer centre kept under this cache's address in the current
// context's graphics data centre, where renderers find it by name.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "entityx/Entity.h"
#include "renderer/Renderer.h"

namespace pellux {

class RenderTreeNode;
class PAGLayerRenderer;

class PelluxProcessorCache {
public:
    PelluxProcessorCache();
    ~PelluxProcessorCache();
    PelluxProcessorCache(const PelluxProcessorCache&) = delete;
    PelluxProcessorCache& operator=(const PelluxProcessorCache&) = delete;

    // The node's renderer, made (Init, SetProcessorCache) on first request;
    // null when no renderer is built for the node's kind.
    std::shared_ptr<rendix::Renderer> acquireRenderer(const std::shared_ptr<RenderTreeNode>& node);
    void releaseRenderer(const std::string& id);
    std::shared_ptr<rendix::FrameBuffer> getTargetFramebuffer(const std::string& name) const;
    // Takes one use of a pooled buffer it stores; gives it back when replaced or removed.
    void setTargetFramebuffer(const std::string& name, const std::shared_ptr<rendix::FrameBuffer>& fb);
    bool getPAGLayerRenderer(uint64_t id, std::shared_ptr<PAGLayerRenderer>& out) const;
    void savePAGLayerRenderer(uint64_t id, const std::shared_ptr<PAGLayerRenderer>& renderer);
    void freeCache(entityx::EntityManager* entities);

    size_t rendererCount() const { return m_renderers.size(); }

private:
    void giveBack(const std::shared_ptr<rendix::FrameBuffer>& fb);

    std::unordered_map<std::string, std::shared_ptr<rendix::Renderer>> m_renderers;
    std::unordered_map<std::string, std::shared_ptr<rendix::FrameBuffer>> m_targetFramebuffers;
    std::unordered_map<uint64_t, std::shared_ptr<PAGLayerRenderer>> m_pagLayerRenderers;
};

}  // namespace pellux

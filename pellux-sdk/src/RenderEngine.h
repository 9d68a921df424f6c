// Draws one effect world's frame: walks the render tree's traversal
// sequence once, letting camera nodes switch the chain to the inputs of an
// off-screen render target and renderer nodes replace the chain by their
// output, then copies the last output into the world's output frame buffer.
// Frame buffers come from the current context's pool and go back as soon as
// the next step has consumed them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RenderTree.h"
#include "entityx/Entity.h"
#include "renderer/Renderer.h"

namespace pellux {

using FrameBufferListPtr = std::shared_ptr<rendix::FrameBufferList>;

class RenderEngine {
public:
    void render(entityx::EntityManager& entities, const rendix::ParameterMap& params,
                const std::shared_ptr<RenderSequence>& sequence, bool externalInput);
    std::shared_ptr<rendix::FrameBuffer> renderInternal(const rendix::ParameterMap& params,
                                                        entityx::EntityManager& entities,
                                                        const std::shared_ptr<RenderSequence>& sequence);
    void handleRenderNode(const std::shared_ptr<RenderTreeNode>& node, FrameBufferListPtr& inputs,
                          FrameBufferListPtr& outputs, const rendix::ParameterMap& params,
                          entityx::EntityManager& entities);
    void handleNonRenderNode(const std::shared_ptr<RenderTreeNode>& node, FrameBufferListPtr& inputs,
                             FrameBufferListPtr& outputs, entityx::EntityManager& entities);
    FrameBufferListPtr getRenderTargetInputs(entityx::EntityManager& entities, const std::string& key);
    std::shared_ptr<rendix::FrameBuffer> getExternalInputFrameBuffer(entityx::EntityManager& entities, int index);
    void clearRenderTargets(entityx::EntityManager& entities);
    static void clearRenderTargetInputs(FrameBufferListPtr& list);
    static std::shared_ptr<rendix::FrameBuffer> getTargetOutput(const std::shared_ptr<rendix::Renderer>& renderer,
                                                                int width, int height);
    // Four components 0..1 from "r,g,b,a" in 0..255 (atoi-style pieces).
    static std::vector<float> getColor(const std::string& text, char delimiter);
    std::shared_ptr<rendix::FrameBuffer> cropRenderTargetFrameBuffer(const std::shared_ptr<rendix::FrameBuffer>& source,
                                                                     unsigned tw, unsigned th, float scale);
    int64_t getGraphicsMemory() const { return 0; }
    void freeGraphicsCache() {}
    void release() {}

private:
    int m_renderWidth = 0;
    int m_renderHeight = 0;
};

class RendererFactory {
public:
    // The node's renderer: the kit's factory by kind, the engine-item
    // renderer for kind 7; null for kinds with no renderer.
    static std::shared_ptr<rendix::Renderer> CreateRenderer(const std::shared_ptr<RenderTreeNode>& node);
};

class TransformTree {
public:
    struct Node {
        std::string id;
        std::vector<std::shared_ptr<Node>> children;
    };
    std::vector<std::shared_ptr<Node>> GetNodesById(const std::string& id) const
    {
        auto it = nodes.find(id);
        return it == nodes.end() ? std::vector<std::shared_ptr<Node>>() : it->second;
    }
    std::shared_ptr<Node> root;
    std::map<std::string, std::vector<std::shared_ptr<Node>>> nodes;
};

}  // namespace pellux

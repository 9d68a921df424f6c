// Which entities of an effect world draw, in which order, and which open an
// off-screen render target. Built from the root entity down the children of
// the entities' screen transforms; the render engine walks the flat
// traversal sequence once per frame. Node ids are the entities' own keys
// (GetEntityKey), so every drawing entity has a renderer of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entityx/Entity.h"

namespace pellux {

class PelluxProcessorCache;

enum RenderNodeKind { kCameraNode = 0, kCameraEndNode = 1, kGroupNode = 2, kRendererNode = 3 };

class RenderTreeNode {
public:
    virtual ~RenderTreeNode() = default;
    virtual int GetType() const = 0;

    std::string id;
    int rendererType = 0;
    std::vector<std::string> renderTargetKeys;
    std::vector<std::shared_ptr<RenderTreeNode>> children;
};

using RenderSequence = std::vector<std::shared_ptr<RenderTreeNode>>;

class RenderTree {
public:
    using Node = RenderTreeNode;
    class CameraNode : public Node {
    public:
        int GetType() const override { return kCameraNode; }
    };
    class CameraEndNode : public Node {
    public:
        int GetType() const override { return kCameraEndNode; }
    };
    class GroupNode : public Node {
    public:
        int GetType() const override { return kGroupNode; }
    };
    class RendererNode : public Node {
    public:
        int GetType() const override { return kRendererNode; }
        bool enabled = true;
    };

    ~RenderTree();
    // Rebuilds the tree from the root entity; false when none was built.
    bool init(entityx::Entity root, entityx::EntityManager& entities);
    // Releases the renderers of the current tree and empties it.
    void release();
    std::string renderTreeToString();
    std::string renderTreeToString(const std::shared_ptr<Node>& start);

    std::shared_ptr<Node> buildRenderTreeNode(entityx::Entity entity, entityx::EntityManager& entities);
    std::shared_ptr<Node> buildRenderTreeWithRenderNode(entityx::EntityManager& entities, entityx::Entity entity);
    std::shared_ptr<Node> buildRenderTreeWithNotRenderNode(entityx::EntityManager& entities, entityx::Entity entity);
    bool buildRenderTreeReturnNullptr(entityx::Entity entity);
    static bool isRenderNode(entityx::Entity entity);
    static bool isCameraNode(entityx::Entity entity);
    void getRenderTraverseSequence(const std::shared_ptr<Node>& node);
    void traversing(const std::shared_ptr<Node>& node,
                    const std::function<void(const std::shared_ptr<RendererNode>&)>& f);
    void initRenderer(entityx::EntityManager& entities);

    std::shared_ptr<Node> root;
    std::shared_ptr<RenderSequence> traverseSequence;
    std::weak_ptr<PelluxProcessorCache> processorCache;

private:
    int m_depth = 0;
};

// Renderer kind of an entity: Image 4, QMA assets 7, else 2.
int GetRendererType(entityx::Entity entity);

}  // namespace pellux

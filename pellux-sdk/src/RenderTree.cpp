#include "RenderTree.h"

#include <functional>

#include "InputData.h"
#include "PelluxProcessorCache.h"
#include "components/Media.h"
#include "components/QMAComponents.h"
#include "components/Transforms.h"
#include "renderer/Renderer.h"
#include "utils/EntityUtils.h"
#include "utils/InputDataUtils.h"

namespace pellux {

using entityx::Entity;

int GetRendererType(Entity entity)
{
    auto em = entity.manager();
    if (!em)
        return 2;
    if (entity.has_component<Image>())
        return 4;
    if (em->has_components_or<QMASubttAsset, QMAImageAsset, QMAColorAsset, QMAEffectAsset, QMASwitchAsset>(entity.id()))
        return 7;
    return 2;
}

RenderTree::~RenderTree() { release(); }

bool RenderTree::isRenderNode(Entity entity)
{
    // The drawing components this SDK builds; the other kinds (PAG, LUT,
    // filters, text) are never created, so no entity holds them.
    auto em = entity.manager();
    return em &&
           em->has_components_or<Image, QMAColorAsset, QMAEffectAsset, QMAImageAsset, QMASubttAsset, QMASwitchAsset>(
               entity.id());
}

bool RenderTree::isCameraNode(Entity entity) { return entity.has_component<Camera>(); }

bool RenderTree::buildRenderTreeReturnNullptr(Entity entity) { return !entity.has_component<ScreenTransform>(); }

bool RenderTree::init(Entity rootEntity, entityx::EntityManager& entities)
{
    release();
    auto info = GetPersistentInfo(entities);
    if (!info)
        return false;
    processorCache = info->processorCache;
    if (!processorCache.lock())
        return false;
    m_depth = 0;
    root = buildRenderTreeNode(rootEntity, entities);
    if (!root)
        return false;
    traverseSequence = std::make_shared<RenderSequence>();
    traverseSequence->reserve(32);
    getRenderTraverseSequence(root);
    initRenderer(entities);
    return true;
}

std::shared_ptr<RenderTree::Node> RenderTree::buildRenderTreeNode(Entity entity, entityx::EntityManager& entities)
{
    // A template is a tree; a malformed one must not recurse for ever.
    if (buildRenderTreeReturnNullptr(entity) || m_depth > 1024)
        return nullptr;
    std::shared_ptr<Node> node;
    if (isCameraNode(entity) || !isRenderNode(entity))
        node = buildRenderTreeWithNotRenderNode(entities, entity);
    else
        node = buildRenderTreeWithRenderNode(entities, entity);
    node->id = GetEntityKey(entity);
    const std::vector<uint64_t> children = entity.component<ScreenTransform>()->childIds;
    ++m_depth;
    for (uint64_t child : children)
        if (auto c = buildRenderTreeNode(entities.get(Entity::Id(child)), entities))
            node->children.push_back(c);
    --m_depth;
    return node;
}

std::shared_ptr<RenderTree::Node> RenderTree::buildRenderTreeWithNotRenderNode(entityx::EntityManager&, Entity entity)
{
    if (auto camera = entity.component<Camera>()) {
        auto node = std::make_shared<CameraNode>();
        node->renderTargetKeys.push_back(camera->renderTargetKey);
        return node;
    }
    return std::make_shared<GroupNode>();
}

std::shared_ptr<RenderTree::Node> RenderTree::buildRenderTreeWithRenderNode(entityx::EntityManager& entities,
                                                                            Entity entity)
{
    auto node = std::make_shared<RendererNode>();
    node->rendererType = GetRendererType(entity);
    if (auto image = entity.component<Image>()) {
        auto input = LoadResourceFromKey(entities, image->src);
        if (input && input->type() == kRenderTarget)
            node->renderTargetKeys.push_back(image->src);
    }
    return node;
}

void RenderTree::getRenderTraverseSequence(const std::shared_ptr<Node>& node)
{
    if (!node)
        return;
    traverseSequence->push_back(node);
    for (const auto& child : node->children)
        getRenderTraverseSequence(child);
    if (node->GetType() == kCameraNode) {
        auto end = std::make_shared<CameraEndNode>();
        end->renderTargetKeys = node->renderTargetKeys;
        traverseSequence->push_back(end);
    }
}

void RenderTree::traversing(const std::shared_ptr<Node>& node,
                            const std::function<void(const std::shared_ptr<RendererNode>&)>& f)
{
    if (!node)
        return;
    if (node->GetType() == kRendererNode)
        f(std::static_pointer_cast<RendererNode>(node));
    for (const auto& child : node->children)
        traversing(child, f);
}

void RenderTree::initRenderer(entityx::EntityManager&)
{
    traversing(root, [&](const std::shared_ptr<RendererNode>& n) {
        if (auto cache = processorCache.lock())
            cache->acquireRenderer(n);
    });
}

void RenderTree::release()
{
    traversing(root, [&](const std::shared_ptr<RendererNode>& n) {
        if (auto cache = processorCache.lock())
            cache->releaseRenderer(n->id);
    });
    if (root) {
        root->children.clear();
        root.reset();
    }
    if (traverseSequence) {
        traverseSequence->clear();
        traverseSequence.reset();
    }
}

std::string RenderTree::renderTreeToString() { return renderTreeToString(root); }

std::string RenderTree::renderTreeToString(const std::shared_ptr<Node>& node)
{
    std::string text;
    if (!node)
        return text;
    if (node->GetType() == kRendererNode && std::static_pointer_cast<RendererNode>(node)->enabled) {
        if (auto cache = processorCache.lock()) {
            if (auto renderer = cache->acquireRenderer(node)) {
                text = renderer->getRendererType() + "_" +
                       std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(renderer.get())));
                text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
            }
        }
    }
    for (const auto& child : node->children) {
        const std::string c = renderTreeToString(child);
        if (c.empty())
            continue;
        if (!text.empty())
            text += " -> ";
        text += c;
    }
    return text;
}

}  // namespace pellux

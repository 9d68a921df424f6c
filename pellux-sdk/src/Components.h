// The core components the processor itself creates: on the persistent
// entity EntityIdentifier ("PersistentEntity", -1), PersistentFlag and
// PersistentInfo; on the asset entity EntityIdentifier ("AssetEntity", -1),
// InputSource, AssetInfo, Resource and PelluxRenderItems. The template's own
// component classes live in components/.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "InputData.h"
#include "components/Component.h"
#include "entityx/Entity.h"

namespace rendix {
class FrameBuffer;
}
namespace pelluxrenderer {
class PelluxRenderItem;
}

namespace pellux {

class PelluxEngineCache;
class PelluxProcessorCache;
class RenderTree;
class TransformTree;

// Extra base of systems that hold graphics resources.
class GraphicsRes {
public:
    virtual ~GraphicsRes() = default;
    virtual void releaseGraphicsRes(entityx::EntityManager&) {}
    virtual void FreeGraphicsCache(entityx::EntityManager&) {}
    virtual void RestoreGraphicsCache() {}
    virtual int64_t GetGraphicsMemory() { return 0; }
};

class PersistentFlag : public Component {
public:
    std::string type() const override { return "PersistentFlag"; }
};

class PersistentInfo : public Component {
public:
    std::string type() const override { return "PersistentInfo"; }
    void update(const Json& j) override;

    std::shared_ptr<rendix::FrameBuffer> outputFrameBuffer;
    std::weak_ptr<PelluxEngineCache> engineCache;
    std::weak_ptr<PelluxProcessorCache> processorCache;
    bool renderConfigured = false;
    int32_t render_size_width_ = 0;
    int32_t render_size_height_ = 0;
};

using InputMap = std::unordered_map<std::string, std::shared_ptr<InputData>>;

class InputSource : public Component {
public:
    std::string type() const override { return "InputSource"; }

    InputMap pendingInputs;
    InputMap inputs;
    InputMap boundInputs;
    std::unordered_map<std::string, std::string> presetTexts;
    std::unordered_map<std::string, std::string> texts;
    InputMap resources;
};

class AssetInfo : public Component {
public:
    std::string type() const override { return "AssetInfo"; }
    void update(const Json& j) override;

    int32_t randomSeed = 0;
    int64_t duration = 0;
    std::string rootPath;
    std::shared_ptr<RenderTree> renderTree;
    bool inited = false;
    std::map<int32_t, std::vector<std::string>> updateComponents;
    int32_t controllerType = 0;
    int32_t externalInputCount = 0;
    std::shared_ptr<TransformTree> transformTree;
    std::string version;
    std::shared_ptr<Json> templateJson;
    entityx::Entity rootEntity;
    std::map<std::string, std::shared_ptr<RenderTarget>> renderTargets;
    // Folders besides rootPath whose files the template may name (the SDK's
    // resource folder, the item's package folder). Names that lead anywhere
    // else are refused (InputDataUtils).
    std::vector<std::string> resourceFolders;
};

class Resource : public Component {
public:
    std::string type() const override { return "Resource"; }
};

using RenderItemList = std::vector<std::shared_ptr<pelluxrenderer::PelluxRenderItem>>;

class PelluxRenderItems : public Component {
public:
    std::string type() const override { return "PelluxRenderItems"; }
    void AddPelluxRenderItem(std::shared_ptr<pelluxrenderer::PelluxRenderItem> item)
    {
        items->push_back(std::move(item));
    }

    std::shared_ptr<RenderItemList> items = std::make_shared<RenderItemList>();
};

}  // namespace pellux

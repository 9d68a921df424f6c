// One registered effect: an entity-component world built from the effect's
// template, its systems (decode, input source, tree building; then time and
// engine items per frame), its processor cache and its render engine.
//
// A frame: bind the caller's frame buffers to the template's external
// inputs, set the output, run the systems at the frame's time, gather the
// render items and let the render engine draw the render tree. Results: 0,
// -1 no persistent info, -2 fewer input buffers than the template's
// external inputs, -3 no render tree yet or no render size, -4 an external
// input's index outside the input list.
//
// One thread at a time, with the engine's GL context current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Components.h"
#include "PelluxAsset.h"
#include "RenderEngine.h"
#include "entityx/Entity.h"

namespace pellux {

class PelluxEngineCache;
class PelluxProcessorCache;

enum ControllerType { kControllerNone = 0, kControllerTemplate = 1 };

struct EffectEntityInfo {
    int32_t effectEntityId = 0;
    std::vector<std::string> componentTypes;
};

struct EffectInfo {
    int32_t id = 0;  // -1: the load failed
    int64_t duration = 0;
    std::vector<EffectEntityInfo> entities;
};

class PelluxProcessor {
public:
    PelluxProcessor();
    ~PelluxProcessor();
    PelluxProcessor(const PelluxProcessor&) = delete;
    PelluxProcessor& operator=(const PelluxProcessor&) = delete;

    void setEngineCache(std::weak_ptr<PelluxEngineCache> cache);
    // Folders besides the template's own whose files the template may name.
    void setResourceFolders(std::vector<std::string> folders) { m_resourceFolders = std::move(folders); }
    // From a document the caller has read; `source` names it in log lines.
    EffectInfo loadAsset(const Json& document, const std::string& folder, int controllerType,
                         const std::string& source = std::string());
    EffectInfo loadAsset(const std::string& path, int controllerType);
    EffectInfo loadAssetsInternal(const std::shared_ptr<PelluxAsset>& asset, int controllerType);
    std::vector<EffectEntityInfo> getEffectEntityInfos(const Json& document);
    void addEffectEntityInfo(Json& array, const Json& node);
    void configure();
    void configureNormalSystems();
    void configureRenderSystems();
    void removeSubscribeReceivers();
    void clearAssetCache();
    void destroyAllAssetEntity();
    void destroy();

    // Commands: JSON in, JSON out (getComponent answers through `out`).
    bool getComponent(int32_t entityId, const std::string& json, std::string& out);
    void updateComponent(int32_t entityId, const std::string& json);
    void setDuration(int64_t duration);
    void setElapseTime(int64_t time);
    void updateNormalSystems();
    void updateRenderSystems();
    void flush(int64_t time);
    int32_t setExternalInputs(const rendix::FrameBufferList& inputs);
    int32_t setExternalOutput(const std::shared_ptr<rendix::FrameBuffer>& output);
    int32_t renderInternal();
    int32_t render(const rendix::FrameBufferList& inputs, const std::shared_ptr<rendix::FrameBuffer>& output,
                   int64_t time);
    void setRenderSize(uint32_t width, uint32_t height);
    int64_t getGraphicsMemory() const { return m_renderEngine ? m_renderEngine->getGraphicsMemory() : 0; }
    std::shared_ptr<RenderItemList> getRenderItems();

    template <typename S>
    std::shared_ptr<S> system()
    {
        return m_world.systems.system<S>();
    }
    entityx::EntityManager& entities() { return m_world.entities; }
    entityx::EventManager& events() { return m_world.events; }
    int64_t elapseTime() const { return m_elapseTime; }

private:
    entityx::World m_world;
    int64_t m_elapseTime = 0;
    std::vector<std::shared_ptr<entityx::BaseSystem>> m_normalSystems;
    std::vector<std::shared_ptr<entityx::BaseSystem>> m_renderSystems;
    std::shared_ptr<PelluxAsset> m_loadedAsset;
    std::shared_ptr<PelluxProcessorCache> m_processorCache;
    std::unique_ptr<RenderEngine> m_renderEngine;
    int32_t m_renderWidth = 0;
    int32_t m_renderHeight = 0;
    std::vector<std::string> m_resourceFolders;
};

}  // namespace pellux

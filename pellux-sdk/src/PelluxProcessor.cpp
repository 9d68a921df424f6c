#include "PelluxProcessor.h"

#include <cstdio>

#include "MessageLogger.h"
#include "PelluxProcessorCache.h"
#include "PelluxRenderer.h"
#include "systems/DecodeSystem.h"
#include "systems/InputSourceSystems.h"
#include "systems/QMASystem.h"
#include "systems/UpdateTimeSystem.h"
#include "utils/ComponentAssign.h"
#include "utils/EntityUtils.h"
#include "utils/JsonUtil.h"

namespace pellux {

using entityx::Entity;

PelluxProcessor::PelluxProcessor()
{
    Entity persistent = m_world.entities.create();
    persistent.assign<EntityIdentifier>("PersistentEntity", -1);
    persistent.assign<PersistentFlag>();
    persistent.assign<PersistentInfo>();
    m_normalSystems.push_back(m_world.systems.add<DecodeSystem>());
    m_normalSystems.push_back(m_world.systems.add<NormalInputSourceSystem>());
    m_normalSystems.push_back(m_world.systems.add<BuildTreeSystem>());
    m_renderSystems.push_back(m_world.systems.add<UpdateTimeSystem>());
    m_renderSystems.push_back(m_world.systems.add<QMASystem>());
    m_processorCache = std::make_shared<PelluxProcessorCache>();
    if (auto info = GetPersistentInfo(m_world.entities))
        info->processorCache = m_processorCache;
    m_renderEngine.reset(new RenderEngine());
}

PelluxProcessor::~PelluxProcessor() { destroy(); }

void PelluxProcessor::setEngineCache(std::weak_ptr<PelluxEngineCache> cache)
{
    if (auto info = GetPersistentInfo(m_world.entities))
        info->engineCache = std::move(cache);
}

namespace {
// A template the processor can build: an object with a "root" node.
bool usableTemplate(const Json& document)
{
    return document.is_object() && !document.empty() && document.contains("root");
}
}  // namespace

EffectInfo PelluxProcessor::loadAsset(const Json& document, const std::string& folder, int controllerType,
                                      const std::string& source)
{
    if (!usableTemplate(document)) {
        PELLUX_LOGE << "template not usable (missing, not JSON or without \"root\"): "
                    << (source.empty() ? folder : source);
        EffectInfo failed;
        failed.id = -1;
        return failed;
    }
    auto asset = std::make_shared<PelluxAsset>();
    asset->document = document;
    asset->tag = 0;
    asset->rootPath = folder;
    return loadAssetsInternal(asset, controllerType);
}

EffectInfo PelluxProcessor::loadAsset(const std::string& path, int controllerType)
{
    std::shared_ptr<PelluxAsset> asset = PelluxAsset::Load(path, 1);
    if (!asset || !usableTemplate(asset->document)) {
        std::printf("\nERROR: File path [%s] is not valid!\n", path.c_str());
        std::fflush(stdout);
        PELLUX_LOGE << "template not usable (missing, not JSON or without \"root\"): " << path;
        EffectInfo failed;
        failed.id = -1;
        return failed;
    }
    m_loadedAsset = asset;
    return loadAssetsInternal(asset, controllerType);
}

EffectInfo PelluxProcessor::loadAssetsInternal(const std::shared_ptr<PelluxAsset>& asset, int controllerType)
{
    EffectInfo result;
    m_processorCache->freeCache(&m_world.entities);
    destroyAllAssetEntity();
    Entity assetEntity = m_world.entities.create();
    assetEntity.assign<EntityIdentifier>("AssetEntity", -1);
    assetEntity.assign<InputSource>();
    assetEntity.assign<AssetInfo>();
    assetEntity.assign<Resource>();
    assetEntity.assign<PelluxRenderItems>();
    auto info = assetEntity.component<AssetInfo>();
    info->templateJson = std::make_shared<Json>(asset->document);
    info->controllerType = controllerType;
    info->randomSeed = asset->tag;
    info->rootPath = asset->rootPath;
    info->resourceFolders = m_resourceFolders;
    configure();
    updateNormalSystems();
    if (auto again = GetAssetInfo(m_world.entities))
        result.duration = again->duration;
    result.entities = getEffectEntityInfos(asset->document);
    return result;
}

std::vector<EffectEntityInfo> PelluxProcessor::getEffectEntityInfos(const Json& document)
{
    std::vector<EffectEntityInfo> out;
    if (!document.is_object() || !document.contains("root")) {
        std::printf("\nError: There is no root Node in Json!!!!");
        std::fflush(stdout);
        return out;
    }
    Json flat = Json::array();
    addEffectEntityInfo(flat, document["root"]);
    for (const Json& node : flat) {
        EffectEntityInfo e;
        if (node.is_object() && node.contains("id"))
            e.effectEntityId = node["id"].get<int32_t>();
        if (node.is_object() && node.contains("components"))
            for (const Json& c : node["components"])
                e.componentTypes.push_back(c.is_object() && c.contains("type") ? c["type"].get<std::string>()
                                                                               : std::string());
        out.push_back(std::move(e));
    }
    return out;
}

void PelluxProcessor::addEffectEntityInfo(Json& array, const Json& node)
{
    if (node.is_object() && node.contains("children")) {
        Json copy = node;
        copy.erase("children");
        array.push_back(std::move(copy));
        for (const Json& child : node["children"])
            addEffectEntityInfo(array, child);
        return;
    }
    array.push_back(node);
}

void PelluxProcessor::configureNormalSystems()
{
    for (auto& s : m_normalSystems)
        s->configure(m_world.entities, m_world.events);
}

void PelluxProcessor::configureRenderSystems()
{
    if (auto info = GetPersistentInfo(m_world.entities))
        info->renderConfigured = true;
    for (auto& s : m_renderSystems)
        s->configure(m_world.entities, m_world.events);
}

void PelluxProcessor::removeSubscribeReceivers() { m_world.events.unsubscribe_all(); }

void PelluxProcessor::configure()
{
    removeSubscribeReceivers();
    configureNormalSystems();
    configureRenderSystems();
}

void PelluxProcessor::clearAssetCache()
{
    m_processorCache->freeCache(&m_world.entities);
    destroyAllAssetEntity();
}

void PelluxProcessor::destroyAllAssetEntity()
{
    for (Entity e : m_world.entities.all_entities()) {
        if (e.has_component<PersistentFlag>())
            continue;
        if (e.has_component<EntityIdentifier>() && e.has_component<InputSource>() && e.has_component<AssetInfo>())
            continue;
        e.destroy();
    }
    Entity asset = GetAssetEntity(m_world.entities);
    if (asset.valid())
        asset.destroy();
}

void PelluxProcessor::destroy()
{
    m_renderEngine.reset();
    if (m_processorCache) {
        pelluxrenderer::PelluxGraphicsDataCenter::FromCurrentContext()->ReleaseFrameBufferCenter(
            m_processorCache.get());
        // The render tree's renderers live in the cache: drop the tree first.
        destroyAllAssetEntity();
        m_processorCache->freeCache(&m_world.entities);
        m_processorCache.reset();
    }
    m_loadedAsset.reset();
    while (!m_normalSystems.empty())
        m_normalSystems.pop_back();
    for (auto& s : m_renderSystems)
        if (GraphicsRes* res = s->extendPtr())
            res->releaseGraphicsRes(m_world.entities);
    while (!m_renderSystems.empty())
        m_renderSystems.pop_back();
    m_world.systems.clear();
}

// ---- Commands, time and rendering ------------------------------------------------------

bool PelluxProcessor::getComponent(int32_t entityId, const std::string& json, std::string& out)
{
    if (json.empty())
        return false;
    Json document;
    ParseString(json, document);
    if (document.is_null() || !document.is_object() || document.empty())
        return false;
    if (!document.contains("effectEntityId"))
        document["effectEntityId"] = entityId;
    if (!GetComponent(m_world.entities, m_world.events, document))
        return false;
    out = document.dump();
    return true;
}

void PelluxProcessor::updateComponent(int32_t entityId, const std::string& json)
{
    if (json.empty())
        return;
    Json document;
    ParseString(json, document);
    if (!document.is_object() || !document.contains("componentType") || !document.contains("component"))
        return;
    Json component = document["component"];
    if (component.is_array() || (!component.is_object() && !component.is_null()))
        return;
    if (component.is_object() && component.contains("type") && component["type"] != document["componentType"])
        return;
    component["type"] = document["componentType"];
    component["effectEntityId"] = entityId;
    UpdateComponent(m_world.entities, m_world.events, component);
}

void PelluxProcessor::setDuration(int64_t duration)
{
    if (auto info = GetAssetInfo(m_world.entities))
        info->duration = duration;
}

void PelluxProcessor::setElapseTime(int64_t time)
{
    auto info = GetAssetInfo(m_world.entities);
    const int64_t duration = info ? info->duration : 0;
    m_elapseTime = (info && time == duration) ? duration - 1 : time;
}

void PelluxProcessor::updateNormalSystems()
{
    for (auto& s : m_normalSystems)
        s->update(m_world.entities, m_world.events, m_elapseTime);
}

void PelluxProcessor::updateRenderSystems()
{
    for (auto& s : m_renderSystems)
        s->update(m_world.entities, m_world.events, m_elapseTime);
}

void PelluxProcessor::flush(int64_t time)
{
    setElapseTime(time);
    updateNormalSystems();
    updateRenderSystems();
}

int32_t PelluxProcessor::setExternalInputs(const rendix::FrameBufferList& inputs)
{
    auto info = GetAssetInfo(m_world.entities);
    auto source = GetInputSource(m_world.entities);
    if (!info || !source)
        return -3;
    if (int64_t(inputs.size()) < info->externalInputCount)
        return -2;
    for (auto& kv : source->inputs) {
        auto external = std::dynamic_pointer_cast<ExternalTextureData>(kv.second);
        if (!external)
            continue;
        const int32_t i = external->index;
        if (i < 0 || size_t(i) >= inputs.size())
            return -4;
        if (!inputs[size_t(i)])
            continue;
        auto texture = inputs[size_t(i)]->GetAttachedTexture()->ConvertToOriginTexture();
        external->target = 0x0DE1;
        external->textureId = texture->id;
        external->width = int32_t(texture->width);
        external->height = int32_t(texture->height);
        external->origin = 0;
    }
    return 0;
}

int32_t PelluxProcessor::setExternalOutput(const std::shared_ptr<rendix::FrameBuffer>& output)
{
    auto info = GetPersistentInfo(m_world.entities);
    if (!info)
        return -1;
    info->outputFrameBuffer = output;
    return 0;
}

std::shared_ptr<RenderItemList> PelluxProcessor::getRenderItems()
{
    auto list = std::make_shared<RenderItemList>();
    auto items = GetAssetEntity(m_world.entities).component<PelluxRenderItems>();
    if (!items)
        return list;
    for (const auto& item : *items->items)
        if (std::find(list->begin(), list->end(), item) == list->end())
            list->push_back(item);
    items->items->clear();
    return list;
}

int32_t PelluxProcessor::renderInternal()
{
    auto persistent = GetPersistentInfo(m_world.entities);
    if (!persistent)
        return -1;
    m_renderWidth = persistent->render_size_width_;
    m_renderHeight = persistent->render_size_height_;
    auto info = GetAssetInfo(m_world.entities);
    if (!info || !info->renderTree || m_renderWidth <= 0 || m_renderHeight <= 0)
        return -3;
    rendix::ParameterMap params;
    params[pelluxrenderer::kInputScaledWidth] = std::make_shared<uint32_t>(uint32_t(m_renderWidth));
    params[pelluxrenderer::kInputScaledHeight] = std::make_shared<uint32_t>(uint32_t(m_renderHeight));
    params[pelluxrenderer::kCanvasWidth] = std::make_shared<uint32_t>(uint32_t(m_renderWidth));
    params[pelluxrenderer::kCanvasHeight] = std::make_shared<uint32_t>(uint32_t(m_renderHeight));
    params[pelluxrenderer::kTimestampMs] = std::make_shared<int64_t>(m_elapseTime / 1000);
    params[pelluxrenderer::kPelluxRenderItems] = getRenderItems();
    std::shared_ptr<RenderTree> tree = info->renderTree;
    m_renderEngine->render(m_world.entities, params, tree->traverseSequence, false);
    return 0;
}

int32_t PelluxProcessor::render(const rendix::FrameBufferList& inputs,
                                const std::shared_ptr<rendix::FrameBuffer>& output, int64_t time)
{
    int32_t rc = setExternalInputs(inputs);
    if (rc < 0)
        return rc;
    if (setExternalOutput(output) < 0)
        return -1;
    flush(time);
    rc = renderInternal();
    return rc < 0 ? rc : 0;
}

void PelluxProcessor::setRenderSize(uint32_t width, uint32_t height)
{
    if (auto info = GetPersistentInfo(m_world.entities)) {
        info->render_size_width_ = int32_t(width);
        info->render_size_height_ = int32_t(height);
    }
}

}  // namespace pellux

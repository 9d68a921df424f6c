#include "systems/DecodeSystem.h"

#include "utils/ComponentAssign.h"
#include "utils/EntityUtils.h"
#include "utils/InputDataUtils.h"
#include "utils/JsonUtil.h"

namespace pellux {

using entityx::Entity;

void DecodeSystem::configure(entityx::EntityManager& entities, entityx::EventManager& events)
{
    decode(entities, events);
    events.unsubscribe_all(*this);
}

void DecodeSystem::init(entityx::EntityManager& entities)
{
    if (auto info = GetAssetInfo(entities))
        info->externalInputCount = 0;
}

void DecodeSystem::decode(entityx::EntityManager& entities, entityx::EventManager& events)
{
    init(entities);
    auto info = GetAssetInfo(entities);
    if (!info)
        return;
    std::shared_ptr<Json> document = info->templateJson;
    if (!document)
        return;
    if (document->is_object()) {
        const Json& doc = *document;
        if (doc.contains("version"))
            info->version = doc["version"].get<std::string>();
        if (doc.contains("inputSources"))
            parseResources(doc["inputSources"], entities, events);
        if (doc.contains("preset"))
            parsePresetKeys(doc["preset"], entities);
        if (doc.contains("root")) {
            Entity root = entities.create();
            Node record;
            parse(doc["root"], entities, events, root, record);
            // Components may have been added since: look the record up again.
            if (auto again = GetAssetInfo(entities))
                again->rootEntity = root;
        }
    }
    UpdateTemplateDuration(entities);
    DumpEntityTree(GetRootEntity(entities), entities);
}

void DecodeSystem::parseResources(const Json& inputSources, entityx::EntityManager& entities, entityx::EventManager&)
{
    auto source = GetInputSource(entities);
    auto info = GetAssetInfo(entities);
    if (!source || !info)
        return;
    size_t position = 0;
    for (auto it = inputSources.begin(); it != inputSources.end(); ++it, ++position) {
        std::string itemName;
        if (inputSources.is_object())
            itemName = it.key();
        else if (inputSources.is_array())
            itemName = std::to_string(position);
        const Json& item = it.value();
        std::string key;
        if (item.is_object() && item.contains("key"))
            key = item["key"].get<std::string>();
        if (key.empty())
            key = itemName;
        if (key.empty() || !item.is_object())
            continue;
        parseObjTypeResources(entities, *source, *info, key, Json(item));
    }
}

void DecodeSystem::parseObjTypeResources(entityx::EntityManager&, InputSource& source, AssetInfo& info,
                                         const std::string& key, const Json& entry)
{
    if (!entry.contains("type") || entry["type"].is_null())
        return;
    const std::string type = GetStringJsonValue(entry["type"], "");
    std::shared_ptr<InputData> input;
    if (type == "ImageData") {
        auto image = std::make_shared<ImageData>();
        image->path = GetStringJsonValue(entry.value("path", Json()), "");
        TextureOptionsUtils::parseTextureOptions(entry, image->textureOptions);
        input = image;
        source.inputs[key] = input;
        source.pendingInputs[key] = input;
    } else if (type == "TextData") {
        auto text = std::make_shared<TextData>();
        text->text = GetStringJsonValue(entry.value("text", Json()), "");
        input = text;
    } else if (type == "RenderTarget") {
        input = parseRenderTargetResources(key, info, entry);
    } else if (type == "TextureData") {
        input = std::make_shared<TextureData>();
        source.inputs[key] = input;
        source.pendingInputs[key] = input;
    } else if (type == "ExternalTextureData") {
        ++info.externalInputCount;
        auto external = std::make_shared<ExternalTextureData>();
        external->index = GetIntJsonValue(entry.value("index", Json()), 0);
        input = external;
        source.inputs[key] = input;
        source.pendingInputs[key] = input;
    } else if (type == "PAGFileData" || type == "PAGData") {
        parsePAGResources(source, key, entry, input);
    }
    if (input)
        source.resources[key] = input;
}

std::shared_ptr<RenderTarget> DecodeSystem::parseRenderTargetResources(const std::string& key, AssetInfo& info,
                                                                       const Json& entry)
{
    std::vector<RenderTarget::RTInputMap> maps;
    if (entry.is_object() && entry.contains("inputs")) {
        for (const Json& item : entry["inputs"]) {
            if (!item.is_object() || !item.contains("inputType"))
                continue;
            RenderTarget::RTInputMap m;
            m.inputType = item["inputType"].get<std::string>();
            m.value = item.at("value").get<std::string>();
            maps.push_back(std::move(m));
        }
    }
    auto target = std::make_shared<RenderTarget>();
    target->inputMaps = std::move(maps);
    TextureOptionsUtils::parseTextureOptions(entry, target->textureOptions);
    if (entry.contains("width"))
        target->width = entry["width"].get<int32_t>();
    if (entry.contains("height"))
        target->height = entry["height"].get<int32_t>();
    info.renderTargets[key] = target;
    return target;
}

void DecodeSystem::parsePAGResources(InputSource& source, const std::string& key, const Json& entry,
                                     std::shared_ptr<InputData>& out)
{
    auto pag = std::make_shared<PAGFileData>();
    pag->loopCount = GetIntJsonValue(entry.value("loopCount", Json()), -1);
    pag->path = GetStringJsonValue(entry.value("path", Json()), "");
    TextureOptionsUtils::parseTextureOptions(entry, pag->textureOptions);
    out = pag;
    source.inputs[key] = pag;
    source.pendingInputs[key] = pag;
}

void DecodeSystem::parsePresetKeys(const Json& preset, entityx::EntityManager& entities)
{
    if (preset.is_null())
        return;
    auto source = GetInputSource(entities);
    if (!source)
        return;
    for (const auto& kv : GetMapJsonValue(preset, {}))
        source->presetTexts.emplace(kv.first, kv.second);
}

void DecodeSystem::parse(const Json& node, entityx::EntityManager& entities, entityx::EventManager& events,
                         Entity entity, Node& record, int depth)
{
    // A template nests nodes; a document deeper than this is not a template.
    if (node.is_null() || depth > 256)
        return;
    if (node.is_object() && node.contains("children") && !node["children"].is_null()) {
        for (const Json& child : node["children"]) {
            Entity childEntity = entities.create();
            record.children.push_back(childEntity.id().id());
            Node childRecord;
            childRecord.parent = entity.id().id();
            parse(child, entities, events, childEntity, childRecord, depth + 1);
        }
    }
    if (node.is_object() && node.contains("components") && !node["components"].is_null()) {
        for (const Json& component : node["components"]) {
            Json copy = component;
            AssignComponent(copy, entities, events, entity, &record, false);
        }
    }
    MakeRenderNode(entity, entities);
}

void DecodeSystem::MakeRenderNode(Entity entity, entityx::EntityManager&) { entity.assign<RenderNode>(); }

}  // namespace pellux

#include "systems/InputSourceSystems.h"

#include "RenderTree.h"
#include "utils/EntityUtils.h"

namespace pellux {

void NormalInputSourceSystem::update(entityx::EntityManager& entities, entityx::EventManager& events, int64_t)
{
    if (entities.entities_with_components<InputSource>().empty())
        return;
    auto source = GetInputSource(entities);
    auto info = GetAssetInfo(entities);
    if (!source || !info)
        return;
    bool rebuild = !info->inited;
    if (!rebuild) {
        for (auto& entry : source->pendingInputs) {
            const std::string& key = entry.first;
            std::shared_ptr<InputData> current;
            if (source->inputs.count(key))
                current = source->inputs[key];
            else if (source->boundInputs.count(key))
                current = source->boundInputs[key];
            else
                continue;
            if (!current || current->needGL())
                continue;
            if (entry.second) {
                if (current->needBuildTree(entry.second.get())) {
                    rebuild = true;
                    break;
                }
                continue;
            }
            if (source->boundInputs.count(key)) {
                entry.second = source->boundInputs[key];
                rebuild = true;
                break;
            }
            const size_t underscore = key.find('_');
            const std::string rest = underscore == std::string::npos ? key : key.substr(underscore + 1);
            auto resource = source->resources.find(rest);
            if (resource != source->resources.end()) {
                entry.second = resource->second;
                rebuild = true;
                break;
            }
        }
    }
    for (auto it = source->pendingInputs.begin(); it != source->pendingInputs.end();) {
        const std::string key = it->first;
        std::shared_ptr<InputData> value = it->second;
        if (!source->boundInputs.count(key) || !value || value->needGL()) {
            ++it;
            continue;
        }
        if (rebuild)
            events.emit(PrepareBuildTreeEvent{&entities, &events, key, value});
        else
            events.emit(UpdateInputEvent{&entities, &events, key, value});
        source->inputs[key] = value;
        it = source->pendingInputs.erase(it);
    }
    if (rebuild)
        events.emit(BuildTreeEvent{&entities, &events});
}

void BuildTreeSystem::configure(entityx::EntityManager&, entityx::EventManager& events)
{
    events.unsubscribe_all(*this);
    events.subscribe<BuildTreeEvent>(*this);
}

void BuildTreeSystem::receive(const BuildTreeEvent& event)
{
    if (!event.entities)
        return;
    entityx::EntityManager& entities = *event.entities;
    entityx::Entity root = GetRootEntity(entities);
    if (!root.valid())
        return;
    auto info = GetAssetInfo(entities);
    if (!info)
        return;
    if (!info->renderTree)
        info->renderTree = std::make_shared<RenderTree>();
    std::shared_ptr<RenderTree> tree = info->renderTree;
    tree->init(root, entities);
    info->inited = true;
}

}  // namespace pellux

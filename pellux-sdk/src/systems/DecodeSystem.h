// Turns the template a load placed in AssetInfo templateJson into the
// world: inputs and resources from "inputSources" (render targets into
// AssetInfo renderTargets), preset texts from "preset", and one entity per
// node of "root" (children first, then the node's components, then its
// RenderNode). All the work happens in configure, at every load; the
// per-frame update does nothing. JSON type errors of strictly read keys end
// the decode and reach the caller of the load.
#pragma once

#include "Components.h"
#include "entityx/Entity.h"

namespace pellux {

class DecodeSystem : public entityx::System<DecodeSystem>, public entityx::Receiver<DecodeSystem> {
public:
    void configure(entityx::EntityManager& entities, entityx::EventManager& events) override;
    void update(entityx::EntityManager&, entityx::EventManager&, int64_t) override {}
    std::string name() const override { return "DecodeSystem"; }

    void decode(entityx::EntityManager& entities, entityx::EventManager& events);
    void init(entityx::EntityManager& entities);
    void parseResources(const Json& inputSources, entityx::EntityManager& entities, entityx::EventManager& events);
    void parsePresetKeys(const Json& preset, entityx::EntityManager& entities);
    void parseObjTypeResources(entityx::EntityManager& entities, InputSource& source, AssetInfo& info,
                               const std::string& key, const Json& entry);
    std::shared_ptr<RenderTarget> parseRenderTargetResources(const std::string& key, AssetInfo& info,
                                                             const Json& entry);
    void parsePAGResources(InputSource& source, const std::string& key, const Json& entry,
                           std::shared_ptr<InputData>& out);
    void parse(const Json& node, entityx::EntityManager& entities, entityx::EventManager& events,
               entityx::Entity entity, Node& record, int depth = 0);
    void MakeRenderNode(entityx::Entity entity, entityx::EntityManager& entities);
};

}  // namespace pellux

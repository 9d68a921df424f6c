// After each decode: the input-source system moves pending inputs that are
// bound to components into the live inputs, announces each, and asks for a
// render-tree build when the tree was never built or a pending input
// changes what it draws; the tree-building system answers that request.
#pragma once

#include <memory>
#include <string>

#include "Components.h"
#include "entityx/Entity.h"

namespace pellux {

struct PrepareBuildTreeEvent {
    std::string type() const { return "PrepareBuildTreeEvent"; }
    entityx::EntityManager* entities;
    entityx::EventManager* events;
    std::string key;
    std::shared_ptr<InputData> data;
};

struct UpdateInputEvent {
    std::string type() const { return "UpdateInputEvent"; }
    entityx::EntityManager* entities;
    entityx::EventManager* events;
    std::string key;
    std::shared_ptr<InputData> data;
};

struct BuildTreeEvent {
    std::string type() const { return "BuildTreeEvent"; }
    entityx::EntityManager* entities;
    entityx::EventManager* events;
};

class NormalInputSourceSystem : public entityx::System<NormalInputSourceSystem> {
public:
    void configure(entityx::EntityManager&, entityx::EventManager&) override {}
    void update(entityx::EntityManager& entities, entityx::EventManager& events, int64_t) override;
    std::string name() const override { return "NormalInputSourceSystem"; }
};

class BuildTreeSystem : public entityx::System<BuildTreeSystem>, public entityx::Receiver<BuildTreeSystem> {
public:
    void configure(entityx::EntityManager& entities, entityx::EventManager& events) override;
    void update(entityx::EntityManager&, entityx::EventManager&, int64_t) override {}
    std::string name() const override { return "BuildTreeSystem"; }
    void receive(const BuildTreeEvent& event);
};

}  // namespace pellux

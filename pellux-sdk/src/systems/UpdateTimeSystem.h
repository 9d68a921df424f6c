// Gives every entity its local time for the frame: from the template's root
// down the transform children, each TimeControl's span and loop decide the
// entity's current time and whether it is shown (transform `visible`);
// children run on their parent's local time. Times are microseconds.
#pragma once

#include "Components.h"
#include "entityx/Entity.h"

namespace pellux {

class UpdateTimeSystem : public entityx::System<UpdateTimeSystem>, public GraphicsRes {
public:
    void configure(entityx::EntityManager&, entityx::EventManager&) override {}
    void update(entityx::EntityManager& entities, entityx::EventManager& events, int64_t time) override;
    std::string name() const override { return "UpdateTimeSystem"; }
    GraphicsRes* extendPtr() override { return this; }

    void updateEntityRecursive(entityx::EntityManager& entities, entityx::Entity entity, int64_t time, int64_t span,
                               int depth = 0);
    // current is kUnsetTime when the entity is not active at `time`.
    static void getEntityCurrentTime(entityx::Entity entity, int64_t time, int64_t span, int64_t& current,
                                     int64_t& loop);
};

}  // namespace pellux

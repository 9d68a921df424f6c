#include "systems/UpdateTimeSystem.h"

#include "components/Media.h"
#include "utils/EntityUtils.h"

namespace pellux {

using entityx::Entity;

void UpdateTimeSystem::update(entityx::EntityManager& entities, entityx::EventManager&, int64_t time)
{
    Entity root = GetRootEntity(entities);
    auto info = GetAssetInfo(entities);
    if (!root.valid() || !info)
        return;
    updateEntityRecursive(entities, root, time, info->duration);
}

void UpdateTimeSystem::updateEntityRecursive(entityx::EntityManager& entities, Entity entity, int64_t time,
                                             int64_t span, int depth)
{
    if (depth > 1024)
        return;
    int64_t current = kUnsetTime, loop = kUnsetTime;
    bool active = false;
    if (span != kUnsetTime) {
        getEntityCurrentTime(entity, time, span, current, loop);
        if (current != kUnsetTime) {
            if (auto tc = entity.component<TimeControl>())
                tc->currentTime = current;
            active = true;
        }
    }
    BasicTransform* transform = GetTransform(entity);
    if (!transform)
        return;
    transform->visible = active;
    const std::vector<uint64_t> children = transform->childIds;
    for (uint64_t child : children) {
        Entity c = entities.get(Entity::Id(child));
        if (c.valid())
            updateEntityRecursive(entities, c, current, loop, depth + 1);
    }
}

void UpdateTimeSystem::getEntityCurrentTime(Entity entity, int64_t time, int64_t span, int64_t& current, int64_t& loop)
{
    loop = span;
    int64_t start = 0, end = span;
    if (auto tc = entity.component<TimeControl>()) {
        const int64_t S = tc->startOffset, E = tc->endOffset, L = tc->duration, N = tc->loopCount;
        if (L == kUnsetTime) {
            start = S == kUnsetTime ? 0 : S;
            end = E == kUnsetTime ? span : span - E;
            // Without a loop count the content fills the span once.
            loop = (end - start) / (N < 1 ? 1 : N);
        } else {
            loop = L;
            if (S == kUnsetTime && E == kUnsetTime) {
                start = 0, end = span;
            } else if (S == kUnsetTime) {
                end = span - E;
                start = N < 1 ? 0 : std::max<int64_t>(span - (E + N * L), 0);
            } else if (E == kUnsetTime) {
                start = S;
                end = N > 0 ? S + N * L : span;
            } else {
                start = S, end = span - E;
            }
        }
        tc->loopDuration = loop;
    }
    current = kUnsetTime;
    // A loop of no length has no time inside it: the entity is not active.
    if (loop > 0 && time - start >= 0 && time <= end)
        current = (time - start) % loop;
}

}  // namespace pellux

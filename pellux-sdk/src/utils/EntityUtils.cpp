#include "utils/EntityUtils.h"

#include <unordered_set>

#include "MessageLogger.h"
#include "components/Media.h"

namespace pellux {

using entityx::Entity;
using entityx::EntityManager;

std::string GetEntityId(const Entity& entity)
{
    if (!entity.valid())
        return "unknown";
    auto id = entity.component<EntityIdentifier>();
    return id ? std::to_string(id->id) : "unknown";
}

std::string GetEntityKey(const Entity& entity) { return "entity:" + std::to_string(entity.id().id()); }

Entity GetPersistentEntity(EntityManager& entities) { return entities.first_entity_with<PersistentInfo>(); }
Entity GetAssetEntity(EntityManager& entities) { return entities.first_entity_with<AssetInfo>(); }

entityx::ComponentHandle<AssetInfo> GetAssetInfo(EntityManager& entities)
{
    Entity e = GetAssetEntity(entities);
    if (!e.valid() || !entities.has_storage<AssetInfo>())
        return {};
    return e.component<AssetInfo>();
}

entityx::ComponentHandle<PersistentInfo> GetPersistentInfo(EntityManager& entities)
{
    Entity e = GetPersistentEntity(entities);
    if (!e.valid() || !entities.has_storage<PersistentInfo>())
        return {};
    return e.component<PersistentInfo>();
}

entityx::ComponentHandle<InputSource> GetInputSource(EntityManager& entities)
{
    Entity e = GetAssetEntity(entities);
    if (!entities.has_storage<InputSource>())
        return {};
    return e.component<InputSource>();
}

std::string getFileAbsolutePath(EntityManager& entities, const std::string& path)
{
    auto info = GetAssetInfo(entities);
    return (info ? info->rootPath : std::string()) + path;
}

Entity GetRootEntity(EntityManager& entities)
{
    auto info = GetAssetInfo(entities);
    if (info && info->rootEntity.manager() && info->rootEntity.valid())
        return info->rootEntity;
    std::vector<Entity> view = entities.entities_with_components<ScreenTransform>();
    if (view.empty())
        return Entity();
    Entity current = view.front();
    std::unordered_set<uint64_t> seen;  // a template is a tree; a broken link must not loop
    while (seen.insert(current.id().id()).second) {
        auto st = current.component<ScreenTransform>();
        const Entity::Id parentId(st->parentId);
        if (!entities.valid(parentId))
            return current;
        Entity parent = entities.get(parentId);
        if (!parent.has_component<ScreenTransform>())
            return parent;
        current = parent;
    }
    return current;
}

int64_t EntityContentMinDuration(const Entity& entity, EntityManager&)
{
    auto tc = entity.component<TimeControl>();
    if (!tc || tc->duration == kUnsetTime)
        return kUnsetTime;
    if (tc->loopCount < 1)
        return kInfiniteTime;
    return tc->duration * tc->loopCount;
}

namespace {
int64_t entityDuration(const Entity& entity, EntityManager& entities, int depth)
{
    auto st = entity.component<ScreenTransform>();
    if (!st || depth > 1024)
        return 0;
    int64_t start = 0, end = 0;
    if (auto tc = entity.component<TimeControl>()) {
        start = tc->startOffset == kUnsetTime ? 0 : tc->startOffset;
        end = tc->endOffset == kUnsetTime ? 0 : tc->endOffset;
    }
    int64_t content = EntityContentMinDuration(entity, entities);
    if (content == kUnsetTime) {
        if (st->childIds.empty())
            return kUnsetTime;
        for (uint64_t child : st->childIds)
            content = std::max(content, entityDuration(entities.get(Entity::Id(child)), entities, depth + 1));
    }
    if (content == kUnsetTime)
        return kUnsetTime;
    if (content == kInfiniteTime)
        return kInfiniteTime;
    return start + end + content;
}
}  // namespace

int64_t GetEntityDuration(const Entity& entity, EntityManager& entities) { return entityDuration(entity, entities, 0); }

void UpdateTemplateDuration(EntityManager& entities)
{
    auto info = GetAssetInfo(entities);
    if (!info)
        return;
    if (info->controllerType == 0) {
        info->duration = kInfiniteTime;
        return;
    }
    Entity root = GetRootEntity(entities);
    int64_t d = kInfiniteTime;
    if (root.valid()) {
        d = GetEntityDuration(root, entities);
        if (d < 0)
            d = kInfiniteTime;
    }
    info->duration = d;
}

namespace {
void dump(const Entity& entity, EntityManager& entities, int depth)
{
    auto st = entity.component<ScreenTransform>();
    if (!st || depth > 1024)
        return;
    const std::string id = GetEntityId(entity);
    if (st->parentId != 0)
        PELLUX_LOGI << "[DumpEntityTree] entity id = " << id
                    << ", parent id = " << GetEntityId(entities.get(Entity::Id(st->parentId)));
    else
        PELLUX_LOGI << "[DumpEntityTree] root entity id = " << id;
    const std::vector<uint64_t> children = st->childIds;
    for (uint64_t child : children)
        dump(entities.get(Entity::Id(child)), entities, depth + 1);
}
}  // namespace

void DumpEntityTree(const Entity& entity, EntityManager& entities) { dump(entity, entities, 0); }

BasicTransform* GetTransform(const Entity& entity)
{
    if (auto st = entity.component<ScreenTransform>())
        return st.get();
    if (auto bt = entity.component<BasicTransform>())
        return bt.get();
    return nullptr;
}

bool IsCurrentEntityEnabled(const Entity& entity)
{
    const BasicTransform* t = GetTransform(entity);
    return t && t->enabled && t->visible;
}

bool IsEntityEnabled(EntityManager& entities, const Entity& entity)
{
    Entity current = entity;
    for (int depth = 0; depth < 1024; ++depth) {
        if (!IsCurrentEntityEnabled(current))
            return false;
        const BasicTransform* t = GetTransform(current);
        if (t->parentId == 0)
            return true;
        current = entities.get(Entity::Id(t->parentId));
    }
    return false;
}

Entity GetEntityByEntityIdentityId(EntityManager& entities, int32_t id)
{
    for (const Entity& e : entities.entities_with_components<EntityIdentifier>())
        if (e.component<EntityIdentifier>()->id == id)
            return e;
    return Entity();
}

}  // namespace pellux

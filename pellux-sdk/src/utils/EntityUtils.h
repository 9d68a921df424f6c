// Questions every system asks about an effect world: its asset and
// persistent entities and their records, the root of the template tree, an
// entity's printable id, whether it is enabled, how long the template runs.
// Nothing here keeps state; "not found" is an invalid entity, an empty
// handle, "unknown", false or kUnsetTime.
#pragma once

#include <string>

#include "Components.h"
#include "components/Transforms.h"
#include "entityx/Entity.h"

namespace pellux {

// The EntityIdentifier id as decimal text; "unknown" for an invalid entity or one without an identifier.
std::string GetEntityId(const entityx::Entity& entity);
// A text naming this entity alone (its 64-bit id): the key of its renderer
// and of its engine item, so entities that share an identifier, or have
// none, never share either.
std::string GetEntityKey(const entityx::Entity& entity);

entityx::Entity GetPersistentEntity(entityx::EntityManager& entities);
entityx::Entity GetAssetEntity(entityx::EntityManager& entities);
entityx::ComponentHandle<AssetInfo> GetAssetInfo(entityx::EntityManager& entities);
entityx::ComponentHandle<PersistentInfo> GetPersistentInfo(entityx::EntityManager& entities);
entityx::ComponentHandle<InputSource> GetInputSource(entityx::EntityManager& entities);
std::string getFileAbsolutePath(entityx::EntityManager& entities, const std::string& path);
entityx::Entity GetRootEntity(entityx::EntityManager& entities);

int64_t EntityContentMinDuration(const entityx::Entity& entity, entityx::EntityManager& entities);
int64_t GetEntityDuration(const entityx::Entity& entity, entityx::EntityManager& entities);
void UpdateTemplateDuration(entityx::EntityManager& entities);
void DumpEntityTree(const entityx::Entity& entity, entityx::EntityManager& entities);

// The entity's screen transform, else its basic transform, else null.
BasicTransform* GetTransform(const entityx::Entity& entity);
bool IsCurrentEntityEnabled(const entityx::Entity& entity);
bool IsEntityEnabled(entityx::EntityManager& entities, const entityx::Entity& entity);
entityx::Entity GetEntityByEntityIdentityId(entityx::EntityManager& entities, int32_t id);

// The entity holds an enabled T and it and its ancestors are enabled.
template <typename T>
bool IsEntityAndComponentEnabled(entityx::EntityManager& entities, const entityx::Entity& entity)
{
    auto c = entity.component<T>();
    if (!c || !c->enabled)
        return false;
    return IsEntityEnabled(entities, entity);
}

}  // namespace pellux

// Component assignment and the component commands.
//
// AssignComponent creates or changes the component a JSON object names by
// its "type" on one entity: in assign mode (the decode system) the first
// object of a class wins, except the screen transform, where the last one
// wins; in update mode (the update command) the entity's existing component
// takes the keys present. Transforms take their tree links from the node
// record. Type names are matched by their 64-bit FNV-1a hash.
//
// UpdateComponent finds the entity by "effectEntityId", applies the command
// and emits ComponentUpdatedEvent; GetComponent finds it the same way and
// writes the named component's JSON into the command's "component".
// Messages go to standard output ("Error: effectEntityId is not Valid!!",
// "\nError: %s\n").
#pragma once

#include <cstdint>

#include "InputData.h"
#include "components/Component.h"
#include "entityx/Entity.h"

namespace pellux {

constexpr uint64_t Fnv1a64(const char* text, uint64_t hash = 14695981039346656037ull)
{
    return *text ? Fnv1a64(text + 1, (hash ^ uint64_t(uint8_t(*text))) * 1099511628211ull) : hash;
}
uint64_t Fnv1a64(const std::string& text);

void AssignComponent(Json& component, entityx::EntityManager& entities, entityx::EventManager& events,
                     entityx::Entity entity, const Node* node, bool update);
void UpdateComponent(entityx::EntityManager& entities, entityx::EventManager& events, const Json& command);
bool GetComponent(entityx::EntityManager& entities, entityx::EventManager& events, Json& command);
// Writes the component named by command["componentType"] into command["component"].
bool GetComponentParam(Json& command, entityx::Entity& entity);

}  // namespace pellux

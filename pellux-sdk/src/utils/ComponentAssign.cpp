#include "utils/ComponentAssign.h"

#include <cstdio>

#include "components/Media.h"
#include "components/QMAComponents.h"
#include "components/Transforms.h"
#include "utils/EntityUtils.h"

namespace pellux {

using entityx::Entity;

uint64_t Fnv1a64(const std::string& text) { return Fnv1a64(text.c_str()); }

namespace {

// Common rule: update mode changes an existing component in place; assign
// mode adds a fresh one read from the object unless the entity has one.
template <typename T>
void commonRule(const Json& object, Entity entity, bool update)
{
    if (update) {
        if (auto c = entity.component<T>())
            c->update(object);
        return;
    }
    T fresh;
    fresh.update(object);
    if (!entity.has_component<T>())
        entity.assign_from_copy<T>(fresh);
}

template <typename T>
void setLinks(T& transform, const Node* node)
{
    if (!node)
        return;
    transform.parentId = node->parent;
    transform.childIds = node->children;
}

void screenTransformRule(const Json& object, Entity entity, const Node* node, bool update)
{
    ScreenTransform fresh;
    fresh.update(object);
    setLinks(fresh, node);
    if (!entity.has_component<ScreenTransform>()) {
        entity.assign_from_copy<ScreenTransform>(fresh);
        return;
    }
    if (!update) {
        entity.remove<ScreenTransform>();
        entity.assign_from_copy<ScreenTransform>(fresh);
        return;
    }
    entity.component<ScreenTransform>()->update(object);
}

void basicTransformRule(const Json& object, Entity entity, const Node* node, bool update)
{
    if (entity.has_component<BasicTransform>()) {
        if (!update)
            return;
        // An update replaces the whole transform; read first so that a
        // malformed command leaves the old one in place.
        BasicTransform fresh;
        fresh.update(object);
        entity.remove<BasicTransform>();
        entity.assign_from_copy<BasicTransform>(fresh);
        return;
    }
    BasicTransform fresh;
    fresh.update(object);
    setLinks(fresh, node);
    entity.assign_from_copy<BasicTransform>(fresh);
}

// Dispatches on the type name; `f` receives a pointer-typed tag of the class.
template <typename F>
bool dispatchType(const std::string& type, F&& f)
{
    switch (Fnv1a64(type)) {
    case Fnv1a64("ScreenTransform"):
    case Fnv1a64("Transform"): f(static_cast<ScreenTransform*>(nullptr)); return true;
    case Fnv1a64("BasicTransform"): f(static_cast<BasicTransform*>(nullptr)); return true;
    case Fnv1a64("Camera"): f(static_cast<Camera*>(nullptr)); return true;
    case Fnv1a64("EntityIdentifier"): f(static_cast<EntityIdentifier*>(nullptr)); return true;
    case Fnv1a64("Image"): f(static_cast<Image*>(nullptr)); return true;
    case Fnv1a64("TimeControl"): f(static_cast<TimeControl*>(nullptr)); return true;
    case Fnv1a64("QMASubttAsset"): f(static_cast<QMASubttAsset*>(nullptr)); return true;
    case Fnv1a64("QMAColorAsset"): f(static_cast<QMAColorAsset*>(nullptr)); return true;
    case Fnv1a64("QMAImageAsset"): f(static_cast<QMAImageAsset*>(nullptr)); return true;
    case Fnv1a64("QMAEffectAsset"): f(static_cast<QMAEffectAsset*>(nullptr)); return true;
    case Fnv1a64("QMASwitchAsset"): f(static_cast<QMASwitchAsset*>(nullptr)); return true;
    default: return false;
    }
}

}  // namespace

void AssignComponent(Json& component, entityx::EntityManager&, entityx::EventManager&, Entity entity, const Node* node,
                     bool update)
{
    if (component.is_null())
        return;
    // Type errors travel to the caller, as the library raises them.
    const std::string type = component["type"].get<std::string>();
    if (component.is_object() && component.contains("componentID"))
        (void)component["componentID"].get<int32_t>();
    if (type.empty())
        return;
    dispatchType(type, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (std::is_same_v<T, ScreenTransform>)
            screenTransformRule(component, entity, node, update);
        else if constexpr (std::is_same_v<T, BasicTransform>)
            basicTransformRule(component, entity, node, update);
        else
            commonRule<T>(component, entity, update);
    });
}

void UpdateComponent(entityx::EntityManager& entities, entityx::EventManager& events, const Json& command)
{
    Json copy = command;
    if (!copy.is_object() || !copy.contains("effectEntityId") || !copy.contains("type"))
        return;
    const int32_t id = copy["effectEntityId"].get<int32_t>();
    Entity entity = GetEntityByEntityIdentityId(entities, id);
    if (!entity.valid()) {
        std::printf("Error: effectEntityId is not Valid!!\n");
        std::fflush(stdout);
        return;
    }
    try {
        AssignComponent(copy, entities, events, entity, nullptr, true);
        const std::string idText = GetEntityId(entity);
        events.emit(ComponentUpdatedEvent(idText, copy["type"].get<std::string>(), &entities, &events, entity));
    } catch (const std::exception& e) {
        std::printf("\nError: %s\n", e.what());
        std::fflush(stdout);
    }
}

bool GetComponent(entityx::EntityManager& entities, entityx::EventManager&, Json& command)
{
    if (!command.is_object() || !command.contains("effectEntityId") || !command.contains("componentType"))
        return false;
    const int32_t id = command["effectEntityId"].get<int32_t>();
    Entity entity = GetEntityByEntityIdentityId(entities, id);
    if (!entity.valid()) {
        std::printf("Error: effectEntityId is not Valid!!\n");
        std::fflush(stdout);
        return false;
    }
    return GetComponentParam(command, entity);
}

bool GetComponentParam(Json& command, Entity& entity)
{
    if (command.is_null())
        return false;
    const std::string type = command["componentType"].get<std::string>();
    if (type.empty())
        return false;
    bool written = false;
    const bool known = dispatchType(type, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if (!command.contains("component") || !entity.has_component<T>())
            return;
        Json value;
        to_json(value, *entity.component<T>());
        Json& target = command["component"];
        if (target.empty()) {
            target = value;
        } else if (target.is_object() && value.is_object()) {
            for (auto it = target.begin(); it != target.end(); ++it)
                if (value.contains(it.key()))
                    it.value() = value[it.key()];
        }
        written = true;
    });
    return known && written;
}

}  // namespace pellux

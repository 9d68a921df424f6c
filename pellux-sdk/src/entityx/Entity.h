// The SDK's entity-component layer: entities, components, events and systems
// of one effect world.
//
// An entity is an id (slot index in the low 32 bits, slot version in the high
// 32 bits) in one EntityManager; it is valid while the slot holds that
// version. Components are stored by value, one per class and entity, and are
// found by class through a family number (at most kMaxComponents classes in a
// process). For every class the manager keeps the entities holding it ordered
// by descending id, so the "first entity with a component" is the one with
// the greatest id, and views walk that order.
//
// Beyond the usual entity library this layer offers what the SDK's worlds
// need: systems updated with a signed 64-bit elapsed time that answer a name
// and an extension pointer, unsubscribe-all on the event manager, the
// first-entity-with-component lookup and has_components_or (does an entity
// hold any of several classes).
//
// One thread at a time per world; nothing here locks except the family
// counters, which are process-wide.
#pragma once

#include <algorithm>
#include <bitset>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pellux {
class GraphicsRes;
}

namespace entityx {

constexpr size_t kMaxComponents = 512;
using ComponentMask = std::bitset<kMaxComponents>;

class EntityManager;
class EventManager;

// Process-wide family numbers, one counter for components and one for events.
size_t nextComponentFamily();
size_t nextEventFamily();

template <typename C>
size_t componentFamily()
{
    static const size_t family = nextComponentFamily();
    assert(family < kMaxComponents);
    return family;
}

template <typename E>
size_t eventFamily()
{
    static const size_t family = nextEventFamily();
    return family;
}

template <typename C>
class ComponentHandle;

class Entity {
public:
    struct Id {
        uint64_t value = 0;
        Id() = default;
        explicit Id(uint64_t v) : value(v) {}
        Id(uint32_t index, uint32_t version) : value(uint64_t(version) << 32 | index) {}
        uint64_t id() const { return value; }
        uint32_t index() const { return uint32_t(value & 0xffffffffu); }
        uint32_t version() const { return uint32_t(value >> 32); }
        bool operator==(const Id& o) const { return value == o.value; }
        bool operator!=(const Id& o) const { return value != o.value; }
        bool operator<(const Id& o) const { return value < o.value; }
    };
    static const Id INVALID;

    Entity() = default;
    Entity(EntityManager* manager, Id id) : m_manager(manager), m_id(id) {}

    bool valid() const;
    explicit operator bool() const { return valid(); }
    bool operator==(const Entity& o) const { return m_manager == o.m_manager && m_id == o.m_id; }
    bool operator!=(const Entity& o) const { return !(*this == o); }

    Id id() const { return m_id; }
    EntityManager* manager() const { return m_manager; }
    void invalidate()
    {
        m_manager = nullptr;
        m_id = INVALID;
    }
    void destroy();

    template <typename C, typename... Args>
    ComponentHandle<C> assign(Args&&... args);
    template <typename C>
    ComponentHandle<C> assign_from_copy(const C& component);
    template <typename C>
    ComponentHandle<C> component() const;
    template <typename C>
    bool has_component() const;
    template <typename C>
    void remove();
    ComponentMask component_mask() const;

private:
    EntityManager* m_manager = nullptr;
    Id m_id;
};

// A reference to one component: the manager and the entity id. Empty when it
// has no manager; stale when the entity or the component went away.
template <typename C>
class ComponentHandle {
public:
    ComponentHandle() = default;
    ComponentHandle(EntityManager* manager, Entity::Id id) : m_manager(manager), m_id(id) {}

    bool valid() const;
    explicit operator bool() const { return valid(); }
    C* get() const;
    C* operator->() const { return get(); }
    C& operator*() const { return *get(); }
    Entity entity() const { return Entity(m_manager, m_id); }
    EntityManager* manager() const { return m_manager; }
    Entity::Id id() const { return m_id; }

private:
    EntityManager* m_manager = nullptr;
    Entity::Id m_id;
};

class EntityManager {
public:
    explicit EntityManager(EventManager& events) : m_events(events) {}
    ~EntityManager() { reset(); }
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    Entity create();
    void destroy(Entity::Id id);
    bool valid(Entity::Id id) const
    {
        return id.index() < m_versions.size() && m_versions[id.index()] == id.version() && m_alive[id.index()];
    }
    Entity get(Entity::Id id) { return Entity(this, id); }
    // Number of slots ever made; live entities are the valid ids among them.
    size_t capacity() const { return m_versions.size(); }
    Entity::Id create_id(uint32_t index) const
    {
        return Entity::Id(index, index < m_versions.size() ? m_versions[index] : 0);
    }
    // Every live entity in slot order.
    std::vector<Entity> all_entities();
    void reset();

    template <typename C, typename... Args>
    ComponentHandle<C> assign(Entity::Id id, Args&&... args)
    {
        return assignHolder<C>(id, std::unique_ptr<Holder<C>>(new Holder<C>(std::forward<Args>(args)...)));
    }
    template <typename C>
    ComponentHandle<C> assign_from_copy(Entity::Id id, const C& component)
    {
        return assignHolder<C>(id, std::unique_ptr<Holder<C>>(new Holder<C>(component)));
    }
    template <typename C>
    C* component_ptr(Entity::Id id) const
    {
        if (!valid(id))
            return nullptr;
        const size_t f = componentFamily<C>();
        if (f >= m_pools.size() || id.index() >= m_pools[f].size() || !m_pools[f][id.index()])
            return nullptr;
        return &static_cast<Holder<C>*>(m_pools[f][id.index()].get())->value;
    }
    template <typename C>
    ComponentHandle<C> component(Entity::Id id)
    {
        return component_ptr<C>(id) ? ComponentHandle<C>(this, id) : ComponentHandle<C>();
    }
    template <typename C>
    bool has_component(Entity::Id id) const
    {
        return component_ptr<C>(id) != nullptr;
    }
    // Whether the component class was ever stored in this manager.
    template <typename C>
    bool has_storage() const
    {
        return componentFamily<C>() < m_pools.size();
    }
    template <typename C>
    void remove(Entity::Id id)
    {
        removeFamily(id, componentFamily<C>());
    }
    ComponentMask component_mask(Entity::Id id) const { return valid(id) ? m_masks[id.index()] : ComponentMask(); }

    // The entities that hold C, greatest id first (a copy: the world may
    // change while the caller walks it).
    template <typename C>
    std::vector<Entity> entities_with_components()
    {
        std::vector<Entity> out;
        const size_t f = componentFamily<C>();
        if (f < m_index.size())
            for (const Entity::Id& id : m_index[f])
                out.emplace_back(this, id);
        return out;
    }
    // The first entity holding C (greatest id), or an invalid entity of this
    // manager (id 0) when none does.
    template <typename C>
    Entity first_entity_with()
    {
        const size_t f = componentFamily<C>();
        if (f < m_index.size() && !m_index[f].empty())
            return Entity(this, *m_index[f].begin());
        return Entity(this, Entity::INVALID);
    }
    // Whether the entity holds at least one of the classes.
    template <typename... Cs>
    bool has_components_or(Entity::Id id) const
    {
        static const ComponentMask mask = maskOf<Cs...>();
        return (component_mask(id) & mask).any();
    }

    EventManager& events() { return m_events; }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <typename C>
    struct Holder : HolderBase {
        template <typename... Args>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...)
        {}
        C value;
    };
    struct Greater {
        bool operator()(const Entity::Id& a, const Entity::Id& b) const { return b < a; }
    };

    template <typename... Cs>
    static ComponentMask maskOf()
    {
        ComponentMask m;
        (m.set(componentFamily<Cs>()), ...);
        return m;
    }

    template <typename C>
    ComponentHandle<C> assignHolder(Entity::Id id, std::unique_ptr<Holder<C>> holder)
    {
        if (!valid(id))
            return ComponentHandle<C>();
        const size_t f = componentFamily<C>();
        ensureFamily(f);
        if (m_pools[f].size() <= id.index())
            m_pools[f].resize(id.index() + 1);
        m_pools[f][id.index()] = std::move(holder);
        m_masks[id.index()].set(f);
        m_index[f].insert(id);
        return ComponentHandle<C>(this, id);
    }
    void ensureFamily(size_t family);
    void removeFamily(Entity::Id id, size_t family);

    EventManager& m_events;
    std::vector<uint32_t> m_versions;
    std::vector<bool> m_alive;
    std::vector<ComponentMask> m_masks;
    std::vector<uint32_t> m_free;
    std::vector<std::vector<std::unique_ptr<HolderBase>>> m_pools;
    std::vector<std::set<Entity::Id, Greater>> m_index;
};

inline bool Entity::valid() const { return m_manager && m_manager->valid(m_id); }
inline void Entity::destroy()
{
    if (m_manager)
        m_manager->destroy(m_id);
    invalidate();
}
template <typename C, typename... Args>
ComponentHandle<C> Entity::assign(Args&&... args)
{
    return m_manager ? m_manager->assign<C>(m_id, std::forward<Args>(args)...) : ComponentHandle<C>();
}
template <typename C>
ComponentHandle<C> Entity::assign_from_copy(const C& component)
{
    return m_manager ? m_manager->assign_from_copy<C>(m_id, component) : ComponentHandle<C>();
}
template <typename C>
ComponentHandle<C> Entity::component() const
{
    return m_manager ? m_manager->component<C>(m_id) : ComponentHandle<C>();
}
template <typename C>
bool Entity::has_component() const
{
    return m_manager && m_manager->has_component<C>(m_id);
}
template <typename C>
void Entity::remove()
{
    if (m_manager)
        m_manager->remove<C>(m_id);
}
inline ComponentMask Entity::component_mask() const
{
    return m_manager ? m_manager->component_mask(m_id) : ComponentMask();
}

template <typename C>
bool ComponentHandle<C>::valid() const
{
    return m_manager && m_manager->has_component<C>(m_id);
}
template <typename C>
C* ComponentHandle<C>::get() const
{
    return m_manager ? m_manager->component_ptr<C>(m_id) : nullptr;
}

// ---- Events -------------------------------------------------------------

class EventManager;

// Base of every receiver: it remembers the channels it is connected to so
// that either side going away disconnects the other.
class BaseReceiver {
public:
    virtual ~BaseReceiver();
    size_t connected_signals() const { return m_connections.size(); }

private:
    friend class EventManager;
    std::vector<std::pair<EventManager*, size_t>> m_connections;
};

template <typename Derived>
class Receiver : public BaseReceiver {};

class EventManager {
public:
    EventManager() = default;
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    template <typename E, typename R>
    void subscribe(R& receiver)
    {
        const size_t f = eventFamily<E>();
        if (m_channels.size() <= f)
            m_channels.resize(f + 1);
        R* target = &receiver;
        m_channels[f].push_back({&receiver, [target](const void* e) { target->receive(*static_cast<const E*>(e)); }});
        static_cast<BaseReceiver&>(receiver).m_connections.emplace_back(this, f);
    }
    template <typename E, typename R>
    void unsubscribe(R& receiver)
    {
        disconnect(&receiver, eventFamily<E>());
    }
    // Disconnects the receiver from every channel of this manager.
    void unsubscribe_all(BaseReceiver& receiver);
    // Disconnects every receiver from every channel.
    void unsubscribe_all();

    template <typename E>
    void emit(const E& event)
    {
        const size_t f = eventFamily<E>();
        if (f >= m_channels.size())
            return;
        // Handlers may subscribe or unsubscribe while the event travels.
        std::vector<Slot> slots = m_channels[f];
        for (const Slot& s : slots)
            if (stillConnected(f, s.receiver))
                s.call(&event);
    }
    template <typename E, typename... Args>
    void emit(Args&&... args)
    {
        E event(std::forward<Args>(args)...);
        emit<E>(event);
    }
    size_t connected_receivers() const;

private:
    friend class BaseReceiver;
    struct Slot {
        BaseReceiver* receiver;
        std::function<void(const void*)> call;
    };
    void disconnect(BaseReceiver* receiver, size_t family);
    bool stillConnected(size_t family, BaseReceiver* receiver) const;

    std::vector<std::vector<Slot>> m_channels;
};

// ---- Systems ------------------------------------------------------------

class BaseSystem {
public:
    virtual ~BaseSystem() = default;
    virtual void configure(EntityManager& entities, EventManager& events) { configure(events); }
    virtual void configure(EventManager&) {}
    virtual void update(EntityManager& entities, EventManager& events, int64_t dt) = 0;
    virtual std::string name() const = 0;
    // The system's graphics-resource interface, or null.
    virtual pellux::GraphicsRes* extendPtr() { return nullptr; }
};

template <typename Derived>
class System : public BaseSystem {
public:
    static size_t family()
    {
        static const size_t f = nextSystemFamily();
        return f;
    }

private:
    static size_t nextSystemFamily();
};

size_t nextSystemCounter();
template <typename Derived>
size_t System<Derived>::nextSystemFamily()
{
    return nextSystemCounter();
}

// Keeps the systems of a world by family. It only registers them: the
// processor configures and updates its systems itself, in its own order.
class SystemManager {
public:
    SystemManager(EntityManager& entities, EventManager& events) : m_entities(entities), m_events(events) {}

    template <typename S, typename... Args>
    std::shared_ptr<S> add(Args&&... args)
    {
        auto s = std::make_shared<S>(std::forward<Args>(args)...);
        m_systems[S::family()] = s;
        return s;
    }
    template <typename S>
    std::shared_ptr<S> system()
    {
        auto it = m_systems.find(S::family());
        return it == m_systems.end() ? nullptr : std::static_pointer_cast<S>(it->second);
    }
    void clear() { m_systems.clear(); }

private:
    EntityManager& m_entities;
    EventManager& m_events;
    std::unordered_map<size_t, std::shared_ptr<BaseSystem>> m_systems;
};

// One world: events first, so that it outlives the entities and systems.
struct World {
    EventManager events;
    EntityManager entities{events};
    SystemManager systems{entities, events};
};

}  // namespace entityx

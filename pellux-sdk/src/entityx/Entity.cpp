#include "entityx/Entity.h"

#include <atomic>

namespace entityx {

const Entity::Id Entity::INVALID;

namespace {
std::atomic<size_t> g_componentFamilies{0};
std::atomic<size_t> g_eventFamilies{0};
std::atomic<size_t> g_systemFamilies{0};
}  // namespace

size_t nextComponentFamily() { return g_componentFamilies++; }
size_t nextEventFamily() { return g_eventFamilies++; }
size_t nextSystemCounter() { return g_systemFamilies++; }

Entity EntityManager::create()
{
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = uint32_t(m_versions.size());
        // Versions start at 1, so id 0 never names a live entity.
        m_versions.push_back(1);
        m_alive.push_back(false);
        m_masks.emplace_back();
    }
    m_alive[index] = true;
    return Entity(this, Entity::Id(index, m_versions[index]));
}

void EntityManager::destroy(Entity::Id id)
{
    if (!valid(id))
        return;
    const uint32_t index = id.index();
    for (size_t f = 0; f < m_pools.size(); ++f)
        if (m_masks[index].test(f))
            removeFamily(id, f);
    m_masks[index].reset();
    m_alive[index] = false;
    ++m_versions[index];
    m_free.push_back(index);
}

std::vector<Entity> EntityManager::all_entities()
{
    std::vector<Entity> out;
    for (uint32_t i = 0; i < m_versions.size(); ++i)
        if (m_alive[i])
            out.emplace_back(this, Entity::Id(i, m_versions[i]));
    return out;
}

void EntityManager::reset()
{
    // Components go in slot order; a component's destructor must not reach
    // back into this manager.
    for (auto& pool : m_pools)
        for (auto& holder : pool)
            holder.reset();
    m_pools.clear();
    m_index.clear();
    m_versions.clear();
    m_alive.clear();
    m_masks.clear();
    m_free.clear();
}

void EntityManager::ensureFamily(size_t family)
{
    if (m_pools.size() <= family) {
        m_pools.resize(family + 1);
        m_index.resize(family + 1);
    }
}

void EntityManager::removeFamily(Entity::Id id, size_t family)
{
    if (!valid(id) || family >= m_pools.size())
        return;
    auto& pool = m_pools[family];
    if (id.index() >= pool.size() || !pool[id.index()])
        return;
    // Unlink first: the component's destructor may look at the world.
    std::unique_ptr<HolderBase> gone = std::move(pool[id.index()]);
    m_masks[id.index()].reset(family);
    m_index[family].erase(id);
}

BaseReceiver::~BaseReceiver()
{
    auto connections = m_connections;
    for (auto& c : connections)
        c.first->disconnect(this, c.second);
}

EventManager::~EventManager() { unsubscribe_all(); }

void EventManager::disconnect(BaseReceiver* receiver, size_t family)
{
    if (family < m_channels.size()) {
        auto& slots = m_channels[family];
        slots.erase(std::remove_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.receiver == receiver; }),
                    slots.end());
    }
    auto& mine = receiver->m_connections;
    mine.erase(std::remove_if(
                   mine.begin(), mine.end(),
                   [&](const std::pair<EventManager*, size_t>& c) { return c.first == this && c.second == family; }),
               mine.end());
}

void EventManager::unsubscribe_all(BaseReceiver& receiver)
{
    auto connections = receiver.m_connections;
    for (auto& c : connections)
        if (c.first == this)
            disconnect(&receiver, c.second);
}

void EventManager::unsubscribe_all()
{
    for (size_t f = 0; f < m_channels.size(); ++f) {
        auto slots = m_channels[f];
        for (const Slot& s : slots)
            disconnect(s.receiver, f);
    }
    m_channels.clear();
}

bool EventManager::stillConnected(size_t family, BaseReceiver* receiver) const
{
    if (family >= m_channels.size())
        return false;
    for (const Slot& s : m_channels[family])
        if (s.receiver == receiver)
            return true;
    return false;
}

size_t EventManager::connected_receivers() const
{
    size_t n = 0;
    for (const auto& c : m_channels)
        n += c.size();
    return n;
}

}  // namespace entityx

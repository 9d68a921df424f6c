// The engine-item system: for every entity with an engine-item asset
// component (caption 4, colour 8, picture 3, effect package 6, transition 7)
// it owns one engine item of the package engine with its property record,
// and every frame it appends a PelluxQMARenderItem for each visible, timed
// one to the world's render items. Items are keyed by the entity itself
// (GetEntityKey), so entities that share an identifier never share an item.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "Components.h"
#include "components/QMAComponents.h"
#include "entityx/Entity.h"

namespace qma_rnd {
class qmaRndEngine;
class CItemBaseRnd;
}  // namespace qma_rnd
namespace pelluxrenderer {
class PelluxRenderItem;
}

namespace pellux {

enum EngineItemKind { kItemPicture = 3, kItemCaption = 4, kItemEffect = 6, kItemTransition = 7, kItemColor = 8 };

class QMASystem : public entityx::System<QMASystem>, public entityx::Receiver<QMASystem>, public GraphicsRes {
public:
    using ItemPair = std::pair<std::shared_ptr<qma_rnd::CItemBaseRnd>, std::shared_ptr<void>>;

    ~QMASystem() override;
    void configure(entityx::EntityManager& entities, entityx::EventManager& events) override;
    void update(entityx::EntityManager& entities, entityx::EventManager& events, int64_t time) override;
    std::string name() const override { return "QMASystem"; }
    GraphicsRes* extendPtr() override { return this; }

    ItemPair queryQmaRndItem(entityx::Entity entity, int kind, const std::string& packagePath);
    std::shared_ptr<pelluxrenderer::PelluxRenderItem> MakeRenderItem(entityx::Entity entity,
                                                                     entityx::EntityManager& entities, int kind);
    void receive(const ComponentUpdatedEvent& event);

    size_t itemCount() const { return m_items.size(); }

private:
    std::string packagePath(entityx::Entity entity, entityx::EntityManager& entities, int kind);

    std::unordered_map<std::string, ItemPair> m_items;
    std::shared_ptr<qma_rnd::qmaRndEngine> m_engine;
    entityx::EventManager* m_events = nullptr;
};

}  // namespace pellux

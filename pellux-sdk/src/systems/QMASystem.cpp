#include "systems/QMASystem.h"

#include "MessageLogger.h"
#include "color/CItemColorRnd.h"
#include "components/Media.h"
#include "qmaBase/qmaRndEngine.h"
#include "qmaRender/PelluxQMARenderer.h"
#include "utils/EntityUtils.h"
#include "utils/InputDataUtils.h"
#include "utils/QMAUtils.h"

namespace pellux {

using entityx::Entity;

namespace {

// Calls f with a null pointer of the kind's asset component class.
template <typename F>
bool withKind(int kind, F&& f)
{
    switch (kind) {
    case kItemPicture: f(static_cast<QMAImageAsset*>(nullptr)); return true;
    case kItemCaption: f(static_cast<QMASubttAsset*>(nullptr)); return true;
    case kItemEffect: f(static_cast<QMAEffectAsset*>(nullptr)); return true;
    case kItemTransition: f(static_cast<QMASwitchAsset*>(nullptr)); return true;
    case kItemColor: f(static_cast<QMAColorAsset*>(nullptr)); return true;
    default: return false;
    }
}

const int kKindOrder[5] = {kItemCaption, kItemColor, kItemPicture, kItemEffect, kItemTransition};

const char* configureLabel(int kind)
{
    switch (kind) {
    case kItemCaption: return "QMASystem::configureSubtt ";
    case kItemPicture: return "QMASystem::configureImage ";
    case kItemEffect: return "QMASystem::configureEffect ";
    default: return "QMASystem::configureSwitch ";
    }
}

}  // namespace

QMASystem::~QMASystem()
{
    if (m_events)
        m_events->unsubscribe_all(*this);
    m_items.clear();
    m_engine.reset();
}

std::string QMASystem::packagePath(Entity entity, entityx::EntityManager& entities, int kind)
{
    std::string path;
    withKind(kind, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (!std::is_same_v<T, QMAColorAsset>) {
            if (auto c = entity.component<T>())
                path = GetResourcePath(entities, c->packageSrc);
        }
    });
    return path;
}

void QMASystem::configure(entityx::EntityManager& entities, entityx::EventManager& events)
{
    m_engine = qma_rnd::qmaRndEngine::Make();
    if (!m_engine)
        return;
    for (int kind : kKindOrder) {
        withKind(kind, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            for (Entity e : entities.entities_with_components<T>()) {
                const ItemPair pair = queryQmaRndItem(e, kind, packagePath(e, entities, kind));
                if (!pair.first || !pair.second)
                    continue;
                if constexpr (std::is_same_v<T, QMASubttAsset>)
                    e.component<T>()->configured = true;
                if constexpr (std::is_same_v<T, QMAColorAsset>)
                    PELLUX_LOGI << "QMASystem::configureColor Success." << std::endl;
                else
                    PELLUX_LOGI << configureLabel(kind) << e.component<T>()->packageSrc << " Success." << std::endl;
            }
        });
    }
    events.unsubscribe_all(*this);
    events.subscribe<ComponentUpdatedEvent>(*this);
    m_events = &events;
}

void QMASystem::update(entityx::EntityManager& entities, entityx::EventManager&, int64_t)
{
    auto assets = GetAssetEntity(entities).component<PelluxRenderItems>();
    for (int kind : kKindOrder) {
        withKind(kind, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            for (Entity e : entities.entities_with_components<T>()) {
                if (!IsEntityAndComponentEnabled<T>(entities, e) || !e.has_component<TimeControl>())
                    continue;
                if constexpr (std::is_same_v<T, QMASubttAsset>)
                    if (!e.component<T>()->configured)
                        continue;
                auto item = MakeRenderItem(e, entities, kind);
                if (item && assets)
                    assets->AddPelluxRenderItem(item);
            }
        });
    }
}

std::shared_ptr<pelluxrenderer::PelluxRenderItem> QMASystem::MakeRenderItem(Entity entity,
                                                                            entityx::EntityManager& entities, int kind)
{
    auto tc = entity.component<TimeControl>();
    if (!tc)
        return nullptr;
    const int64_t period = tc->loopDuration, current = tc->currentTime;
    if (current < 0 || current >= period)
        return nullptr;
    const std::string path = packagePath(entity, entities, kind);
    const ItemPair pair = queryQmaRndItem(entity, kind, path);
    if (!pair.first || !pair.second)
        return nullptr;
    auto item = std::make_shared<pelluxrenderer::PelluxQMARenderItem>();
    item->id = GetEntityKey(entity);
    item->kind = kind;
    item->packagePath = path;
    withKind(kind, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        item->component = entity.component<T>().get();
    });
    item->engineItem = pair.first;
    item->prop = pair.second;
    item->period = period / 1000;
    item->currentTime = current / 1000;
    return item;
}

QMASystem::ItemPair QMASystem::queryQmaRndItem(Entity entity, int kind, const std::string& path)
{
    const std::string key = GetEntityKey(entity);
    auto found = m_items.find(key);
    if (found != m_items.end())
        return found->second;
    ItemPair pair;
    if (!m_engine)
        return pair;
    withKind(kind, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        auto component = entity.component<T>();
        if constexpr (std::is_same_v<T, QMAImageAsset>) {
            auto prop = std::make_shared<qma_rnd::qmaImageProp>();
            pair = {m_engine->MakeImage(path, prop.get()), prop};
            if (pair.first)
                QMAUtils::SetImagePropToComponent(component.get(), prop.get());
        } else if constexpr (std::is_same_v<T, QMASubttAsset>) {
            auto prop = std::make_shared<qma_rnd::qmaSubttProp>();
            pair = {m_engine->MakeSubtt(path, prop.get()), prop};
            if (pair.first)
                QMAUtils::SetSubttPropToComponent(component.get(), prop.get());
        } else if constexpr (std::is_same_v<T, QMAEffectAsset>) {
            auto prop = std::make_shared<qma_rnd::qmaEffectProp>();
            pair = {m_engine->MakeEffect(path, prop.get()), prop};
            if (pair.first)
                QMAUtils::SetEffectPropToComponent(component.get(), prop.get());
        } else if constexpr (std::is_same_v<T, QMASwitchAsset>) {
            auto prop = std::make_shared<qma_rnd::qmaSwitchProp>();
            pair = {m_engine->MakeSwitch(path, prop.get()), prop};
            if (pair.first)
                QMAUtils::SetSwitchPropToComponent(component.get(), prop.get());
        } else {
            auto prop = std::make_shared<qma_rnd::qmaColorProp>();
            pair = {m_engine->MakeColor(path, prop.get()), prop};
            if (pair.first)
                QMAUtils::SetColorPropToComponent(component.get(), prop.get());
        }
    });
    if (pair.first)
        m_items[key] = pair;
    return pair;
}

void QMASystem::receive(const ComponentUpdatedEvent& event)
{
    if (!event.entities || !event.entity.valid() || !m_items.count(GetEntityKey(event.entity)))
        return;
    if (event.componentType != "QMASubttAsset")
        return;
    auto caption = event.entity.component<QMASubttAsset>();
    if (!caption || !m_engine)
        return;
    if (!caption->sFontPath.empty()) {
        if (m_engine->RegisterFont(caption->sFontPath, caption->sFontName) == 0)
            PELLUX_LOGI << "QMASystem::receive Register Font " << caption->sFontName << " Success." << std::endl;
        else
            PELLUX_LOGI << "QMASystem::receive Register Font " << caption->sFontPath << " Failed." << std::endl;
        caption->sFontPath.clear();
    }
    if (!caption->sDefaultFontPath.empty()) {
        const int rc = m_engine->SetDefaultFont(caption->sDefaultFontPath);
        PELLUX_LOGI << "QMASystem::receive SetDefaultFont " << caption->sDefaultFontPath
                    << (rc == 0 ? " Success." : " Failed.") << std::endl;
    }
}

}  // namespace pellux

// The entity layer, the components' JSON rules, component assignment and
// read-out, entity utilities and the time system, on worlds built in the test.
#include <gtest/gtest.h>

#include "Components.h"
#include "InputData.h"
#include "RenderTree.h"
#include "PelluxProcessorCache.h"
#include "components/Media.h"
#include "components/QMAComponents.h"
#include "components/Transforms.h"
#include "systems/UpdateTimeSystem.h"
#include "utils/ComponentAssign.h"
#include "utils/EntityUtils.h"

using namespace pellux;
using entityx::Entity;

namespace {

struct Marker {
    int value = 0;
};
struct Other {};

struct Counter : entityx::Receiver<Counter> {
    int seen = 0;
    void receive(const ComponentUpdatedEvent&) { ++seen; }
};

TEST(EntityWorld, IndexesFirstEntityByGreatestIdAndTestsAnyOfSeveralComponents)
{
    entityx::World world;
    Entity a = world.entities.create(), b = world.entities.create(), c = world.entities.create();
    a.assign<Marker>().get()->value = 1;
    c.assign<Marker>().get()->value = 3;
    b.assign<Other>();
    EXPECT_EQ(c, world.entities.first_entity_with<Marker>());
    EXPECT_FALSE(world.entities.first_entity_with<Camera>().valid());
    const bool bHasOne = world.entities.has_components_or<Camera, Other>(b.id());
    const bool aHasOne = world.entities.has_components_or<Camera, Other>(a.id());
    EXPECT_TRUE(bHasOne);
    EXPECT_FALSE(aHasOne);

    c.destroy();
    EXPECT_EQ(a, world.entities.first_entity_with<Marker>());
    Entity again = world.entities.create();  // reuses c's slot with a new version
    EXPECT_NE(again.id(), c.id());
    EXPECT_FALSE(again.has_component<Marker>());
    EXPECT_EQ(1u, world.entities.entities_with_components<Marker>().size());
}

TEST(EntityWorld, UnsubscribeAllDisconnectsEveryReceiver)
{
    entityx::World world;
    Counter first, second;
    world.events.subscribe<ComponentUpdatedEvent>(first);
    world.events.subscribe<ComponentUpdatedEvent>(second);
    world.events.emit(ComponentUpdatedEvent("1", "Camera", nullptr, nullptr));
    world.events.unsubscribe_all();
    world.events.emit(ComponentUpdatedEvent("1", "Camera", nullptr, nullptr));
    EXPECT_EQ(1, first.seen);
    EXPECT_EQ(1, second.seen);
    EXPECT_EQ(0u, world.events.connected_receivers());
    EXPECT_EQ(0u, first.connected_signals());
}

TEST(ComponentJson, ReadsKeysInOrderWithTheLibrarysTypeRules)
{
    struct Case {
        const char* json;
        bool throws;
        bool enabled;
        bool paused;
        int32_t componentID;
    } cases[] = {
        {R"({"enabled":false})", false, false, false, 0},
        {R"([])", false, true, false, 0},
        {R"("x")", false, true, false, 0},
        {R"({"componentID":7.9})", false, true, false, 7},
        {R"({"componentID":true})", false, true, false, 1},
        {R"({"enabled":1})", true, true, false, 0},
        {R"({"entityId":true})", true, true, false, 0},
        {R"({"enabled":false,"paused":"yes"})", true, false, false, 0},
    };
    for (const auto& c : cases) {
        Component component;
        bool threw = false;
        try {
            component.update(Json::parse(c.json));
        } catch (const Json::type_error& e) {
            threw = e.id == 302;
        }
        EXPECT_EQ(c.throws, threw) << c.json;
        EXPECT_EQ(c.enabled, component.enabled) << c.json;
        EXPECT_EQ(c.paused, component.paused) << c.json;
        EXPECT_EQ(c.componentID, component.componentID) << c.json;
    }
    Json written;
    to_json(written, Component());
    EXPECT_EQ(R"({"componentID":0,"enabled":true,"entityId":0,"needReload":true,"paused":false})", written.dump());
}

TEST(ComponentJson, QmaRecordsReplaceListsWholeAndKeepFieldsBeforeAnError)
{
    QMASubttAsset caption;
    caption.update(Json::parse(R"({"sText":"hi","children":[{"sText":"a"},7],"boundings":{"leftTop":{"x":-0.5}}})"));
    ASSERT_EQ(2u, caption.children.size());
    EXPECT_EQ("a", caption.children[0].sText);
    EXPECT_EQ(0xFFFFFFu, caption.children[1].uFontColor);
    EXPECT_FLOAT_EQ(-0.5f, caption.boundings.leftTop.x);
    EXPECT_FLOAT_EQ(1.0f, caption.boundings.leftTop.y);
    EXPECT_THROW(caption.update(Json::parse(R"({"sText":"new","children":[{"bBold":"yes"}]})")), Json::type_error);
    EXPECT_EQ("new", caption.sText);
    EXPECT_EQ(2u, caption.children.size()) << "a failing element keeps the old list";

    QMAColorAsset colour;
    colour.update(Json::parse(R"({"nSaturation":-100})"));
    Json j;
    to_json(j, colour);
    EXPECT_EQ(-100, j["nSaturation"]);
    EXPECT_FALSE(j.contains("type"));
    EXPECT_TRUE(j["boundings"].contains("rightBot"));
}

struct Fixture {
    entityx::World world;
    Entity entity = world.entities.create();
    Node node;
    void assign(const char* json, bool update = false)
    {
        Json j = Json::parse(json);
        AssignComponent(j, world.entities, world.events, entity, update ? nullptr : &node, update);
    }
};

TEST(ComponentAssignment, EachClassFollowsItsRule)
{
    Fixture f;
    f.node.parent = 77;
    f.node.children = {5, 6};
    f.assign(R"({"type":"Transform","visible":false,"enabled":false})");
    f.assign(R"({"type":"ScreenTransform","pivot":{"x":1}})");
    auto st = f.entity.component<ScreenTransform>();
    EXPECT_FLOAT_EQ(1.0f, st->pivot.x) << "the last screen transform wins";
    EXPECT_TRUE(st->visible);
    EXPECT_EQ(77u, st->parentId);
    EXPECT_EQ((std::vector<uint64_t>{5, 6}), st->childIds);

    f.assign(R"({"type":"Camera","renderTargetKey":"first"})");
    f.assign(R"({"type":"Camera","renderTargetKey":"second"})");
    EXPECT_EQ("first", f.entity.component<Camera>()->renderTargetKey) << "the first camera wins";
    EXPECT_THROW(f.assign(R"({"type":"Camera","sizeConfig":"big"})"), Json::type_error);

    f.assign(R"({"type":"BasicTransform","scale":{"x":3}})");
    f.assign(R"({"type":"BasicTransform","visible":false})", true);
    auto basic = f.entity.component<BasicTransform>();
    EXPECT_FALSE(basic->visible);
    EXPECT_FLOAT_EQ(1.0f, basic->scale.x) << "an update replaces the whole basic transform";

    // A stored transform keeps the common fields at their defaults.
    EXPECT_TRUE(st->enabled);
    f.assign(R"({"type":"ScreenTransform","enabled":false})", true);
    EXPECT_FALSE(f.entity.component<ScreenTransform>()->enabled);
    EXPECT_EQ(77u, f.entity.component<ScreenTransform>()->parentId) << "updates keep the tree links";

    f.assign(R"({"type":"NoSuchComponent"})");
    f.assign("null");
    EXPECT_THROW(f.assign(R"({"name":"no type"})"), Json::type_error);
}

TEST(ComponentAssignment, UpdateCommandFindsTheEntityAndAnnouncesTheChange)
{
    entityx::World world;
    Entity e = world.entities.create();
    e.assign<EntityIdentifier>("e", 4);
    e.assign<QMAColorAsset>();
    struct Listener : entityx::Receiver<Listener> {
        std::vector<ComponentUpdatedEvent> events;
        void receive(const ComponentUpdatedEvent& ev) { events.push_back(ev); }
    } listener;
    world.events.subscribe<ComponentUpdatedEvent>(listener);

    UpdateComponent(world.entities, world.events,
                    Json::parse(R"({"effectEntityId":4,"type":"QMAColorAsset","nHue":3,"nColorHue":30})"));
    EXPECT_EQ(30, e.component<QMAColorAsset>()->nColorHue);
    ASSERT_EQ(1u, listener.events.size());
    EXPECT_EQ("4", listener.events[0].entityIdText);
    EXPECT_EQ(e, listener.events[0].entity);

    UpdateComponent(world.entities, world.events, Json::parse(R"({"effectEntityId":9,"type":"QMAColorAsset"})"));
    UpdateComponent(world.entities, world.events, Json::parse(R"({"effectEntityId":4})"));
    // A type error inside the component is caught and reported; nothing is announced.
    UpdateComponent(world.entities, world.events,
                    Json::parse(R"({"effectEntityId":4,"type":"QMAColorAsset","nShadow":"x"})"));
    EXPECT_EQ(1u, listener.events.size());
}

TEST(ComponentReadout, FillsOrRefreshesTheComponentValue)
{
    entityx::World world;
    Entity e = world.entities.create();
    e.assign<Camera>().get()->renderTargetKey = "T";
    struct Case {
        const char* request;
        bool result;
        const char* component;  // expected "component" afterwards
    } cases[] = {
        {R"({"componentType":"Camera","component":null})", true,
         R"({"componentID":0,"enabled":true,"entityId":0,"needReload":true,"paused":false,"renderTargetKey":"T","sizeConfig":1280})"},
        {R"({"componentType":"Camera","component":{"renderTargetKey":"?","extra":1}})", true,
         R"({"extra":1,"renderTargetKey":"T"})"},
        {R"({"componentType":"Camera","component":"text"})", true, R"("text")"},
        {R"({"componentType":"camera","component":null})", false, "null"},
        {R"({"componentType":"Image","component":null})", false, "null"},
    };
    for (const auto& c : cases) {
        Json request = Json::parse(c.request);
        EXPECT_EQ(c.result, GetComponentParam(request, e)) << c.request;
        EXPECT_EQ(Json::parse(c.component), request["component"]) << c.request;
    }
    Json noComponent = Json::parse(R"({"componentType":"Camera"})");
    EXPECT_FALSE(GetComponentParam(noComponent, e));
    EXPECT_FALSE(noComponent.contains("component"));
}

TEST(EntityUtilities, DurationsIdsAndEnabledState)
{
    entityx::World world;
    Entity root = world.entities.create(), a = world.entities.create(), b = world.entities.create();
    auto rt = root.assign<ScreenTransform>();
    rt->childIds = {a.id().id(), b.id().id()};
    a.assign<ScreenTransform>()->parentId = root.id().id();
    b.assign<ScreenTransform>()->parentId = root.id().id();
    auto ta = a.assign<TimeControl>();
    ta->duration = 2000;
    ta->loopCount = 3;
    ta->startOffset = 100;
    EXPECT_EQ(6100, GetEntityDuration(a, world.entities));
    EXPECT_EQ(6100, GetEntityDuration(root, world.entities)) << "the longest child";
    ta->loopCount = 0;
    EXPECT_EQ(kInfiniteTime, GetEntityDuration(root, world.entities));

    EXPECT_EQ("unknown", GetEntityId(a));
    a.assign<EntityIdentifier>("a", -5);
    EXPECT_EQ("-5", GetEntityId(a));
    EXPECT_NE(GetEntityKey(a), GetEntityKey(b)) << "entities without identifiers keep keys of their own";

    EXPECT_TRUE(IsEntityEnabled(world.entities, b));
    rt->visible = false;
    EXPECT_FALSE(IsEntityEnabled(world.entities, b)) << "a hidden parent hides its children";
    EXPECT_EQ(root, GetRootEntity(world.entities));
}

TEST(UpdateTimeSystem, ActiveSpansAndLoopsFollowTheTimeControl)
{
    struct Case {
        const char* what;
        int64_t start, end, duration, loops, span, time, current;
    } cases[] = {
        {"no time control", 0, 0, 0, -1, 10000, 2500, 2500},
        {"start and loops: inside", 1000, kUnsetTime, 2000, 2, 10000, 4500, 1500},
        {"start and loops: after", 1000, kUnsetTime, 2000, 2, 10000, 5001, kUnsetTime},
        {"end offset and loops: before", kUnsetTime, 1000, 2000, 2, 10000, 4999, kUnsetTime},
        {"end offset and loops: inside", kUnsetTime, 1000, 2000, 2, 10000, 9000, 0},
        {"loops fill the span", 0, 0, kUnsetTime, 4, 10000, 6000, 1000},
        {"no loop count fills the span once", kUnsetTime, kUnsetTime, kUnsetTime, 0, 10000, 9999, 9999},
        {"end is inclusive", 0, kUnsetTime, kUnsetTime, 1, 10000, 10000, 0},
        {"zero span is never active", 0, kUnsetTime, kUnsetTime, 1, 0, 0, kUnsetTime},
    };
    for (const auto& c : cases) {
        entityx::World world;
        Entity e = world.entities.create();
        if (c.loops >= 0) {
            auto tc = e.assign<TimeControl>();
            tc->startOffset = c.start, tc->endOffset = c.end, tc->duration = c.duration, tc->loopCount = c.loops;
        }
        int64_t current = 0, loop = 0;
        UpdateTimeSystem::getEntityCurrentTime(e, c.time, c.span, current, loop);
        EXPECT_EQ(c.current, current) << c.what;
    }
}

TEST(RenderTree, EveryDrawingEntityHasItsOwnNodeAndRenderer)
{
    entityx::World world;
    auto cache = std::make_shared<PelluxProcessorCache>();
    world.entities.create().assign<PersistentInfo>()->processorCache = cache;
    Entity root = world.entities.create(), camera = world.entities.create();
    Entity first = world.entities.create(), second = world.entities.create();
    root.assign<ScreenTransform>()->childIds = {camera.id().id()};
    auto ct = camera.assign<ScreenTransform>();
    ct->childIds = {first.id().id(), second.id().id()};
    camera.assign<Camera>()->renderTargetKey = "T";
    for (Entity e : {first, second}) {
        e.assign<ScreenTransform>();
        e.assign<QMAColorAsset>();  // neither has an identifier
    }
    RenderTree tree;
    ASSERT_TRUE(tree.init(root, world.entities));
    ASSERT_EQ(5u, tree.traverseSequence->size()) << "root, camera, two drawers, camera end";
    EXPECT_EQ(kCameraEndNode, tree.traverseSequence->back()->GetType());
    EXPECT_EQ("T", tree.traverseSequence->back()->renderTargetKeys.at(0));
    EXPECT_NE((*tree.traverseSequence)[2]->id, (*tree.traverseSequence)[3]->id);
    EXPECT_EQ(7, (*tree.traverseSequence)[2]->rendererType);
    EXPECT_EQ(2u, cache->rendererCount());
    tree.release();
    EXPECT_EQ(0u, cache->rendererCount());
}

}  // namespace

// The GameType natives on the script halves of Target objects, through the
// steps of scripts/Games.java; and the handles that events hand to scripts.
#include "bindings/bind_conventions.h"
#include "physics/phys_world_tree.h"
#include "resources/GameInstanceData.h"
#include "resources/GameTypeData.h"
#include "resources/res_types.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/WorldBindingsTest.h"
#include "world/world_events.h"
#include "world/world_object.h"

namespace {

class GameTypeNatives : public WorldBindingsTest {
public:
    // A new Target object; its id.
    std::uint32_t make() {
        create(static_cast<int>(parentId));
        return objectOf("made")->id;
    }
    GameInstanceData* data(std::uint32_t id) {
        ResourceRef handle;
        handle.set(id);
        return world_acquire_object(handle);
    }
    void mask(int set, int clear = 0) { callOn("Games", "mask", {intValue(set), intValue(clear)}); }
    int timersOf(std::uint32_t id) {
        int count = 0;
        for (T_ListNode* at = world_game.timerList.first(); at != nullptr; at = at->next()) {
            count += static_cast<TimerNode*>(at)->ref.id() == id ? 1 : 0;
        }
        return count;
    }
};

TEST_F(GameTypeNatives, EventMasksAreSetAndCleared) {
    const std::uint32_t id = make();
    mask(16 | 128);
    EXPECT_EQ(data(id)->eventMask, 16u | 128u);
    mask(0, 16);
    EXPECT_EQ(data(id)->eventMask, 128u);
}

// A timer fires once, at the first pass 2 s of physics time later, as a
// sender-less timer event with its value.
TEST_F(GameTypeNatives, ATimerFiresOnceItsDelayLater) {
    make();
    mask(128);
    phys_world->time = 1.0f;
    callOn("Games", "timer", {floatValue(2.0f), intValue(7)});
    static const struct {
        float time;
        int events;
    } kPasses[] = {{2.9f, 0}, {3.0f, 1}, {4.0f, 1}, {10.0f, 1}};
    for (const auto& pass : kPasses) {
        phys_world->time = pass.time;
        world_game.runTimers();
        EXPECT_EQ(targetStatic("events"), pass.events) << pass.time;
    }
    EXPECT_EQ(targetStatic("lastCode"), 128);
    EXPECT_EQ(targetStatic("lastArgument"), 7);
    EXPECT_EQ(targetStatic("fromSender"), 0);
}

// Only this object's timers go; an object without timers changes nothing.
TEST_F(GameTypeNatives, RemoveAllTimersEmptiesOnlyThisObjectsTimers) {
    const std::uint32_t first = make();
    callOn("Games", "timer", {floatValue(1.0f), intValue(1)});
    callOn("Games", "timer", {floatValue(2.0f), intValue(2)});
    const std::uint32_t second = make();
    callOn("Games", "timer", {floatValue(1.0f), intValue(3)});
    callOn("Games", "removeTimers");
    EXPECT_EQ(timersOf(first), 2);
    EXPECT_EQ(timersOf(second), 0);
    make();
    callOn("Games", "removeTimers");
    EXPECT_EQ(timersOf(first), 2);
    EXPECT_EQ(world_game.timerCount, 3);
}

// This object hears of the other's events of the mask, with the stored
// text; remNotification takes the first entry of the mask away.
TEST_F(GameTypeNatives, NotificationsForwardTheStoredTextUntilRemoved) {
    const std::uint32_t other = make();
    const std::uint32_t listener = make();
    mask(16);
    data(other)->eventMask = 16;
    callOn("Games", "notify",
           {intValue(static_cast<int>(other)), intValue(16), intValue(0), stringValue("stored")});
    ASSERT_NE(data(other)->notifications.first(), nullptr);
    ResourceRef to;
    to.set(other);
    world_game.sendTextEvent(to, nullptr, 16, "own", nullptr);
    EXPECT_EQ(targetStatic("events"), 2); // the other's own, then the listener's
    Instance* text = machine->findClass("Target")->getStatic("lastText")->getInstance();
    EXPECT_STREQ(machine->stringText(text), "stored");
    (void)listener;

    callOn("Games", "unnotify", {intValue(32)});
    world_game.sendTextEvent(to, nullptr, 16, "own", nullptr);
    EXPECT_EQ(targetStatic("events"), 4);
    callOn("Games", "unnotify", {intValue(16)});
    world_game.sendTextEvent(to, nullptr, 16, "own", nullptr);
    EXPECT_EQ(targetStatic("events"), 5);
}

TEST_F(GameTypeNatives, CallbacksJoinAndLeaveTheirPassLists) {
    make();
    static const struct {
        int kind;
        int GameWorld::*count;
    } kRows[] = {
        {8, &GameWorld::controlCount}, {9, &GameWorld::driveCount}, {28, &GameWorld::animateCount}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.kind);
        const int before = world_game.*row.count;
        callOn("Games", "callback", {intValue(row.kind), intValue(1)});
        EXPECT_EQ(world_game.*row.count, before + 1);
        callOn("Games", "callback", {intValue(row.kind), intValue(0)});
        world_game.runControl(0.0f);
        world_game.runDrive(0.0f);
        world_game.runAnimate(0.0f);
        EXPECT_EQ(world_game.*row.count, before);
    }
}

TEST_F(GameTypeNatives, SetActiveCollisionListsTheObjectOnce) {
    make();
    Resource* object = objectOf("made");
    callOn("Games", "activeCollision");
    callOn("Games", "activeCollision");
    int listed = 0;
    T_List& list = phys_active_collision_list();
    for (T_ListNode* at = list.first(); at != nullptr;) {
        T_ListNode* next = at->next();
        if (static_cast<RefNode*>(at)->ref.target() == object) {
            ++listed;
            delete at;
        }
        at = next;
    }
    EXPECT_EQ(listed, 1);
    object->flags &= ~static_cast<std::uint32_t>(RIF_UPDATECOLLISION);
}

// With type id 0 a class that came from no package gets one run-time game
// type of its own, made once; a null parent is the world root and a null
// alias the class's name.
TEST_F(GameTypeNatives, CreateNativeInstanceMakesOneGameTypePerClass) {
    Class* loose = machine->lookupClass(nullptr, "Loose");
    ASSERT_NE(loose, nullptr);
    const std::uint32_t fromPackage = loose->resourceId;
    loose->resourceId = 0;
    Class* refs = machine->lookupClass(nullptr, "Refs");
    world_root.set(refs->resourceId);

    // The run-time type is a real game type record, not the package's stand-in.
    vmrun_game_types_remove();
    Answer first =
        callOn("Games", "makeLoose", {intValue(static_cast<int>(parentId)), stringValue("one")});
    Answer second = callOn("Games", "makeLoose", {intValue(0), stringValue(nullptr)});
    vmrun_game_types_install();
    const std::uint32_t type = loose->resourceId;
    EXPECT_TRUE(res_is_runtime_id(type));
    Resource* typeRecord = res_engine.getById(type, 0);
    ASSERT_NE(typeRecord, nullptr);
    EXPECT_EQ(typeRecord->type, static_cast<std::uint32_t>(UC_TGAME));
    EXPECT_EQ(static_cast<GameTypeData*>(typeRecord->getData(1.0f))->scriptClass, loose);

    const struct {
        Instance* half;
        std::uint32_t parent;
        const char* alias;
    } kRows[] = {{first.object, parentId, "one"}, {second.object, refs->resourceId, "Loose"}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.alias);
        ASSERT_NE(row.half, nullptr);
        Resource* object = bind_handle_of(row.half)->getResource();
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->alias, row.alias);
        EXPECT_EQ(object->parentRecord()->id, row.parent);
        ResourceRef handle;
        handle.bind(object);
        GameInstanceData* made = world_acquire_object(handle);
        EXPECT_EQ(made->scriptObject, row.half);
        EXPECT_EQ(made->gameType.id(), type);
        ResourceRef objectHandle;
        objectHandle.bind(object);
        world_game.queueDestroy(objectHandle);
    }
    world_game.flushQueues();
    loose->resourceId = fromPackage;
    world_root.set(parentId);
}

// Each event hands the script a GameRef with a handle of its own to the
// sender; the collector's finalization frees them all.
TEST_F(GameTypeNatives, EventSendersGoWithTheCollectedGameRefs) {
    const std::uint32_t sender = make();
    const std::uint32_t target = make();
    mask(16);
    Resource* senderRecord = res_engine.getById(sender, 0);
    callOn("Refs", "collect"); // the GameRefs the steps let go
    const int before = senderRecord->references.count();
    ResourceRef to;
    to.set(target);
    ResourceRef from;
    from.set(sender);
    for (int i = 0; i < 1000; ++i) {
        world_game.sendEvent(to, &from, 16, 0, nullptr);
    }
    EXPECT_EQ(targetStatic("events"), 1000);
    EXPECT_GE(senderRecord->references.count(), before + 1);
    callOn("Refs", "collect");
    EXPECT_EQ(senderRecord->references.count(), before + 1); // from, this test's own
}

} // namespace

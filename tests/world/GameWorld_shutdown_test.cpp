#include "net/Net_World.h"
#include "net/net_log.h"
#include "platform/Job.h"
#include "platform/JobQueue.h"
#include "platform/sys_clock.h"
#include "resources/ResourceServices.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "tests/support/LogCapture.h"
#include "tests/world/WorldBodyTest.h"
#include "tests/world/WorldTest.h"
#include "world/GameRef.h"
#include "world/world_events.h"

#include <atomic>
#include <cstring>
#include <map>

namespace {

// What a type's handleEvent or destroyInstance saw of the script side: a
// handler reaches into its object's class as a script call does.
struct Seen {
    int slot;
    uint32_t object;
    uint32_t code;
    bool classesLive;
};

// A world under a world root, as the game main leaves it: a script-only
// Config, and GameInit, the root and a plain object of a native type, each
// with a Probe script object the resource holds.
class WorldShutdown : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        machine = scripts();
        type = nativeType(&typeRecord);
        scriptType = typeWith(nullptr);
        type->hook = [this](const SlotCall& call) {
            if (call.slot != 4 && call.slot != 11) {
                return;
            }
            bool live = world_game.machine != nullptr;
            if (live) {
                // A handler would look its method up in the object's class.
                Instance* held = probes[call.object];
                live = held != nullptr && strlen(held->getClass()->getName()) > 0 &&
                       world_game.machine->classList() != nullptr;
            }
            seen.push_back({call.slot, call.object, call.code, live});
        };
        root = held(typeRecord, nullptr);
        world_root.bind(root);
        config = held(scriptType, root);
        gameInit = held(typeRecord, root);
        plain = held(typeRecord, root);
        world_game.config.bind(config);
        world_game.gameInit.bind(gameInit);
        data(config).eventMask = WORLD_EVENT_UNLOADED;
        data(gameInit).eventMask = WORLD_EVENT_UNLOADED;
    }
    void TearDown() override {
        world_root.release();
        if (world_game.machine == nullptr) {
            scriptsEndedByWorld();
        }
        WorldTest::TearDown();
    }

    // A game object of type under parent whose Probe the resource holds.
    Resource* held(Resource* of, Resource* parent) {
        Resource* made = object(of, true, parent);
        res_services.setHeldByResource(data(made).scriptObject, 1);
        probes[made->id] = data(made).scriptObject;
        return made;
    }

    // Calls of slot on the object of id (with code, for events).
    int seenOf(int slot, uint32_t id, uint32_t code = 0) const {
        int n = 0;
        for (const Seen& s : seen) {
            n += s.slot == slot && s.object == id && (slot != 11 || s.code == code) ? 1 : 0;
        }
        return n;
    }
    void expectClassesLiveThroughout() const {
        for (const Seen& s : seen) {
            EXPECT_TRUE(s.classesLive) << "slot " << s.slot << " of " << s.object;
        }
    }
    // Script calls of handleEvent with code made to the object of data.
    static int scriptEvents(const GameInstanceData* of, int code) {
        int n = 0;
        for (const ScriptCall& call : script_calls.calls) {
            n += call.data == of && call.method == "handleEvent" && call.arguments.size() == 3 &&
                         call.arguments[1].integer == code
                     ? 1
                     : 0;
        }
        return n;
    }

    JavaMachine* machine = nullptr;
    Resource* typeRecord = nullptr;
    RecordingType* type = nullptr;
    Resource* scriptType = nullptr;
    Resource* root = nullptr;
    Resource* config = nullptr;
    Resource* gameInit = nullptr;
    Resource* plain = nullptr;
    std::map<uint32_t, Instance*> probes;
    std::vector<Seen> seen;
};

TEST_F(WorldShutdown, EveryObjectUnderTheRootGoesWhileTheMachineLives) {
    uint32_t ids[] = {root->id, config->id, gameInit->id, plain->id};
    const GameInstanceData* configData = &data(config);
    world_game.shutdown();
    // Config's script and GameInit's type hear event 2; the native three are
    // destroyed, each while the machine and its classes still stand.
    EXPECT_EQ(scriptEvents(configData, WORLD_EVENT_UNLOADED), 1);
    EXPECT_EQ(seenOf(11, ids[2], WORLD_EVENT_UNLOADED), 1);
    for (uint32_t id : {ids[0], ids[2], ids[3]}) {
        EXPECT_EQ(seenOf(4, id), 1) << id;
    }
    expectClassesLiveThroughout();
    EXPECT_EQ(world_root.getResource(), nullptr);
    EXPECT_EQ(world_game.config.getResource(), nullptr);
    EXPECT_EQ(world_game.gameInit.getResource(), nullptr);
    // The machine is gone and forgotten, and with it the resources' way to
    // their script objects.
    EXPECT_EQ(world_game.machine, nullptr);
    EXPECT_EQ(res_services.setHeldByResource, nullptr);
    EXPECT_EQ(world_game.deleteCount, 0);
}

TEST_F(WorldShutdown, LaterScriptCallsAnswerZeroAndReleasingLeavesScriptObjectsAlone) {
    Resource* outside = held(scriptType, nullptr);
    GameInstanceData* outsideData = &data(outside);
    script_calls.answers[{outsideData, 7}] = 5;
    ASSERT_EQ(world_call_method(outsideData, "getInfo", WORLD_ARG_INT, 7, WORLD_ARG_END), 5);
    ResourceRef& left = ref(outside);
    world_game.shutdown();
    ASSERT_NE(left.getResource(), nullptr);
    // Its script object died with the machine: nothing reaches it now.
    size_t calls = script_calls.calls.size();
    EXPECT_EQ(world_call_method(outsideData, "getInfo", WORLD_ARG_INT, 7, WORLD_ARG_END), 0);
    EXPECT_EQ(script_calls.calls.size(), calls);
    res_engine.releaseAll();
    EXPECT_EQ(left.getResource(), nullptr);
}

TEST_F(WorldShutdown, ObjectsQueuedByEventTwoHandlersDieBeforeTheMachine) {
    Resource* queued = held(typeRecord, nullptr);
    type->hook = [this, queued, gameInitId = gameInit->id,
                  inner = type->hook](const SlotCall& call) {
        inner(call);
        if (call.slot == 11 && call.object == gameInitId) {
            world_game.queueDestroy(ref(queued));
        }
    };
    uint32_t queuedId = queued->id;
    world_game.shutdown();
    EXPECT_EQ(seenOf(4, queuedId), 1);
    expectClassesLiveThroughout();
}

// Sleeps, then marks that it ran.
class SlowJob : public Job {
public:
    explicit SlowJob(std::atomic<int>* ran) : ran(ran) {}
    void run() override {
        sys_os_sleep(50);
        ran->store(1);
        delete this;
    }
    std::atomic<int>* ran;
};

using WorldClearLists = WorldBodyTest;

TEST_F(WorldClearLists, ClearListsDrainsTheJobsDropsEveryNodeUncalledAndClearsPhysics) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    data(a).eventMask = 0xFFFFFFFFu;
    for (int kind : {WORLD_PASS_CONTROL, WORLD_PASS_DRIVE, WORLD_PASS_ANIMATE}) {
        world_game.registerCallback(ref(a), kind);
    }
    world_game.queueUnload(ref(a));
    world_game.queueDestroy(ref(a));
    GameRef::addTimer(ref(a), 0.0f, WORLD_ONE_SHOT | 128u, 0, nullptr);
    std::atomic<int> ran{0};
    Job::submit(new SlowJob(&ran));
    slot_log.clear();
    (void)type;

    world_game.clearLists();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_FALSE(JobQueue::busy());
    const GameWorld& w = world_game;
    for (const T_List* list : {&w.controlList, &w.driveList, &w.animateList, &w.unloadQueue,
                               &w.deleteQueue, &w.timerList}) {
        EXPECT_EQ(list->first(), nullptr);
    }
    for (int count : {w.controlCount, w.driveCount, w.animateCount, w.unloadCount, w.deleteCount,
                      w.timerCount}) {
        EXPECT_EQ(count, 0);
    }
    EXPECT_TRUE(slot_log.empty()); // nothing was run
    EXPECT_NE(ref(a).getResource(), nullptr);
    EXPECT_EQ(phys_world->activeRoot, nullptr);
    EXPECT_EQ(phys_world->definitionCount, 0);
    phys_world->init(); // for the fixture's own clean-up
}

} // namespace

TEST_F(WorldShutdown, ALiveSessionIsLeftFirst) {
    LogCapture log(kNetLogChannel);
    net_world.createSession(0x00ABCDEF);
    net_world.state = NET_STATE_CONNECTED;
    world_game.shutdown();
    scriptsEndedByWorld();
    EXPECT_EQ(net_world.session(), nullptr);
    EXPECT_EQ(net_world.state, NET_STATE_OFF);
    EXPECT_NE(log.take().find("LEAVE_REQ sent\r\n"), std::string::npos);
}

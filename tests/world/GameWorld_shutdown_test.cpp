#include "platform/Job.h"
#include "platform/JobQueue.h"
#include "platform/sys_clock.h"
#include "resources/ResourceServices.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "tests/fixtures/script_class_builder.h"
#include "tests/world/WorldBodyTest.h"
#include "tests/world/WorldTest.h"
#include "world/GameRef.h"
#include "world/world_events.h"

#include <atomic>
#include <cstdio>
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

// A world under a world root, as the game main leaves it: Config, GameInit
// and a plain object under the root, one object outside it, each of a native
// type and holding a script object of a live machine.
class WorldShutdown : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        if (std::FILE* file = std::fopen("system.rpk", "wb")) {
            std::fclose(file);
        }
        machine = new JavaMachine;
        machine->bootstrap();
        std::vector<std::uint8_t> bytes = script_fixture_stream_of(script_fixture_system_classes());
        machine->addClass(bytes.data(), static_cast<int>(bytes.size()));
        world_game.machine = machine;
        objectClass = machine->findClass("LObject;");
        type = nativeType(&typeRecord);
        type->hook = [this](const SlotCall& call) {
            if (call.slot != 4 && call.slot != 11) {
                return;
            }
            bool live = world_game.machine != nullptr;
            if (live) {
                // A handler would look its method up in the object's class.
                Instance* held = scripts[call.object];
                live = held != nullptr && strlen(held->getClass()->getName()) > 0 &&
                       world_game.machine->classList() != nullptr;
            }
            seen.push_back({call.slot, call.object, call.code, live});
        };
        root = scripted(typeRecord, nullptr);
        world_root.bind(root);
        config = scripted(typeRecord, root);
        gameInit = scripted(typeRecord, root);
        plain = scripted(typeRecord, root);
        world_game.config.bind(config);
        world_game.gameInit.bind(gameInit);
        data(config).eventMask = WORLD_EVENT_UNLOADED;
        data(gameInit).eventMask = WORLD_EVENT_UNLOADED;
    }
    void TearDown() override {
        world_root.release();
        delete world_game.machine;
        world_game.machine = nullptr;
        WorldTest::TearDown();
    }

    // A game object of type under parent whose script object the resource
    // holds.
    Resource* scripted(Resource* of, Resource* parent) {
        Resource* made = object(of, false, parent);
        Instance* instance = objectClass->newInstance();
        data(made).scriptObject = instance;
        res_services.setHeldByResource(instance, 1);
        scripts[made->id] = instance;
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

    JavaMachine* machine = nullptr;
    Class* objectClass = nullptr;
    Resource* typeRecord = nullptr;
    RecordingType* type = nullptr;
    Resource* root = nullptr;
    Resource* config = nullptr;
    Resource* gameInit = nullptr;
    Resource* plain = nullptr;
    std::map<uint32_t, Instance*> scripts;
    std::vector<Seen> seen;
};

TEST_F(WorldShutdown, EveryObjectUnderTheRootGoesWhileTheMachineLives) {
    uint32_t ids[] = {root->id, config->id, gameInit->id, plain->id};
    world_game.shutdown();
    // Config and GameInit hear event 2; all four are destroyed, each while
    // the machine and its classes still stand.
    EXPECT_EQ(seenOf(11, ids[1], WORLD_EVENT_UNLOADED), 1);
    EXPECT_EQ(seenOf(11, ids[2], WORLD_EVENT_UNLOADED), 1);
    for (uint32_t id : ids) {
        EXPECT_EQ(seenOf(4, id), 1) << id;
    }
    expectClassesLiveThroughout();
    EXPECT_EQ(world_root.getResource(), nullptr);
    EXPECT_EQ(world_game.config.getResource(), nullptr);
    EXPECT_EQ(world_game.gameInit.getResource(), nullptr);
    // The machine is gone and forgotten, and with it the resources' way to
    // their script objects.
    EXPECT_EQ(world_game.machine, nullptr);
    machine = nullptr;
    EXPECT_EQ(res_services.setHeldByResource, nullptr);
    EXPECT_EQ(world_game.deleteCount, 0);
}

TEST_F(WorldShutdown, ReleasingWhatIsLeftAfterwardsLeavesScriptObjectsAlone) {
    Resource* scriptType = typeWith(nullptr);
    Resource* outside = scripted(scriptType, nullptr);
    ResourceRef& left = ref(outside);
    world_game.shutdown();
    ASSERT_NE(left.getResource(), nullptr);
    // Its script object died with the machine; deleting the record must not
    // reach it.
    res_engine.releaseAll();
    EXPECT_EQ(left.getResource(), nullptr);
}

TEST_F(WorldShutdown, ObjectsQueuedByEventTwoHandlersDieBeforeTheMachine) {
    Resource* queued = scripted(typeRecord, nullptr);
    type->hook = [this, queued, configId = config->id, inner = type->hook](const SlotCall& call) {
        inner(call);
        if (call.slot == 11 && call.object == configId) {
            world_game.queueDestroy(ref(queued));
        }
    };
    uint32_t queuedId = queued->id;
    world_game.shutdown();
    EXPECT_EQ(seenOf(4, queuedId), 1);
    expectClassesLiveThroughout();
    machine = nullptr;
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

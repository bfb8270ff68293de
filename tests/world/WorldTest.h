#pragma once

// A world for one test: an initialised resource engine, the world's upward
// entries installed, an empty GameWorld, and helpers that make game objects
// as game-instance records with a recording native type, a script half (a
// Probe of the test package's machine, started with the first one), or both.

#include "physics/PhysicsWorld.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "tests/support/WorkFolder.h"
#include "tests/world/world_script_probe.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/NativeInstance.h"
#include "world/world_call_method.h"
#include "world/world_posted_events.h"
#include "world/world_services.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One call of a recording type's slot.
struct SlotCall {
    int slot = 0;
    uint32_t object = 0; // id of the record's object
    float dt = 0.0f;
    uint32_t code = 0;
    int32_t argument = 0;
    uint32_t sender = 0;     // id, 0 without a sender
    bool updateable = false; // RIF_UPDATEABLE on the object during the call
};

inline std::vector<SlotCall> slot_log;

// A native type that logs every slot call and answers getInfo from a table;
// hook runs inside each logged call.
class RecordingType : public GameType {
public:
    std::map<int, int32_t> answers;
    std::function<void(const SlotCall&)> hook;

    void control(NativeInstance* record, float dt) override { log(8, record, dt); }
    void drive(NativeInstance* record, float dt) override { log(9, record, dt); }
    void animate(NativeInstance* record, float dt) override { log(10, record, dt); }
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override {
        log(11, record, 0.0f, code, argument, sender != nullptr ? sender->id() : 0);
    }
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        log(12, record, 0.0f, static_cast<uint32_t>(code), argument);
        auto found = answers.find(code);
        return found != answers.end() ? found->second : 0;
    }
    int destroyInstance(NativeInstance* record, int mode) override {
        log(4, record, 0.0f, static_cast<uint32_t>(mode));
        return GameType::destroyInstance(record, mode);
    }

private:
    void log(int slot, NativeInstance* record, float dt, uint32_t code = 0, int32_t argument = 0,
             uint32_t sender = 0) {
        SlotCall call;
        call.slot = slot;
        Resource* object = record->self.getResource();
        call.object = object != nullptr ? object->id : 0;
        call.updateable = object != nullptr && (object->flags & RIF_UPDATEABLE) != 0;
        call.dt = dt;
        call.code = code;
        call.argument = argument;
        call.sender = sender;
        slot_log.push_back(call);
        if (hook) {
            hook(call);
        }
    }
};

inline std::string world_test_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

class WorldTest : public testing::Test {
public:
    void SetUp() override {
        folder = std::make_unique<WorkFolder>(world_test_name());
        world_place_script_package();
        res_engine.init();
        world_install_services();
        slot_log.clear();
        script_calls = ScriptCallRecorder();
        phys_world->time = 0.0f;
    }
    void TearDown() override {
        clearWorld();
        releaseObjects();
        stopScripts();
        res_engine.deinit();
        world_remove_services();
        folder.reset();
    }

    // The script machine of this test, started on first use; the world's
    // machine while it lives.
    JavaMachine* scripts() {
        if (scriptMachine == nullptr) {
            scriptMachine = world_start_script_machine();
        }
        world_game.machine = scriptMachine;
        return scriptMachine;
    }
    // Deletes the machine (through the world, as the game does).
    void stopScripts() {
        if (scriptMachine == nullptr) {
            return;
        }
        world_game.machine = scriptMachine;
        delete scriptMachine;
        world_game.machine = nullptr;
        scriptMachine = nullptr;
    }

    // The world deleted the machine (as its shutdown does): only forgotten.
    void scriptsEndedByWorld() { scriptMachine = nullptr; }

    // Deletes every node of the world's lists, leaving the counts at 0.
    static void clearWorld() {
        GameWorld& w = world_game;
        T_List* lists[] = {&w.controlList, &w.driveList,   &w.animateList,
                           &w.unloadQueue, &w.deleteQueue, &w.timerList};
        for (T_List* list : lists) {
            while (T_ListNode* node = list->first()) {
                delete node;
            }
        }
        w.controlCount = w.driveCount = w.animateCount = 0;
        w.unloadCount = w.deleteCount = w.timerCount = 0;
        for (ListenerSlot& slot : w.listeners) {
            slot.physics.release();
        }
        w.listenerCount = 0;
        world_drop_posted_events();
        w.timeScale = 1.0f;
        w.machine = nullptr;
    }

    // Lets every object made here go while its type still stands; the record
    // of an object whose type went first is freed here, since nothing else
    // can reach it.
    void releaseObjects() {
        for (auto& handle : objects) {
            Resource* made = handle->getResource();
            if (made == nullptr) {
                continue;
            }
            GameInstanceData& game = data(made);
            if (game.gameType.getResource() == nullptr && game.nativeInstance != nullptr) {
                delete game.nativeInstance;
                game.nativeInstance = nullptr;
            }
            made->unload(1);
        }
        objects.clear();
    }

    static Resource* record(uint32_t type, Resource* parent = nullptr) {
        ResourceDescriptor descriptor;
        descriptor.type = type;
        descriptor.id = res_engine.allocRuntimeId();
        descriptor.flags = type == UC_IGAME ? RIF_INSTANCE | RIF_OBJECT : 0;
        return res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, parent);
    }

    // A loaded game type with a recording native type.
    RecordingType* nativeType(Resource** typeRecord) {
        auto* native = new RecordingType;
        *typeRecord = typeWith(native);
        return native;
    }
    // A loaded game type with native as its native half (null: script only,
    // of the class Probe).
    Resource* typeWith(GameType* native) {
        Resource* type = record(UC_TGAME);
        auto* typed = static_cast<GameTypeResource*>(type);
        typed->data.nativeType = native;
        if (native != nullptr) {
            native->typeRef.bind(type);
        } else {
            typed->data.scriptClass = scripts()->lookupClass(nullptr, "Probe");
        }
        type->setLoaded(1);
        return type;
    }

    // A loaded game object of type: native when the type has a native half
    // (made with the parameter text params), scripted when script is set.
    Resource* object(Resource* type, bool script = false, Resource* parent = nullptr,
                     const char* params = "") {
        Resource* made = record(UC_IGAME, parent);
        auto* game = static_cast<GameInstanceResource*>(made);
        game->markLoaded();
        game->data.gameType.bind(type);
        GameType* native = static_cast<GameTypeResource*>(type)->data.nativeType;
        if (native != nullptr) {
            ResourceRef self;
            self.bind(made);
            game->data.nativeInstance = native->createInstance(self, params);
        }
        if (script) {
            Instance* probe = world_new_script_object(scripts(), "Probe");
            game->data.scriptObject = probe;
            script_calls.owners[probe] = &game->data;
        }
        objects.push_back(std::make_unique<ResourceRef>());
        objects.back()->bind(made);
        return made;
    }

    static GameInstanceData& data(Resource* object) {
        return static_cast<GameInstanceResource*>(object)->data;
    }

    // Handles the test keeps.
    ResourceRef& ref(Resource* target) {
        handles.push_back(std::make_unique<ResourceRef>());
        handles.back()->bind(target);
        return *handles.back();
    }

    std::vector<std::unique_ptr<ResourceRef>> handles;

private:
    std::vector<std::unique_ptr<ResourceRef>> objects;
    std::unique_ptr<WorkFolder> folder;
    JavaMachine* scriptMachine = nullptr;
};

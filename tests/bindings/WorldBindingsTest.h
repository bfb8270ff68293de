#pragma once

// A native test with the game world behind it: the world's services are in
// the resource engine's and physics' tables and the machine is the world's,
// so game objects made by the natives get their script halves, events and
// timers. The script class Target (scripts/Target.java) has the native
// half ProbeType: it records the pack of each reCreate and answers getInfo
// 2, 3 and 59 with fixed points written through the vector token, any other
// code with code x 10. Objects are let go through the world's queues before
// the machine goes.

#include "physics/PhysicsWorld.h"
#include "platform/ArgPack.h"
#include "platform/Vector3.h"
#include "tests/bindings/BindingsTest.h"
#include "tools/vmrun/VmrunGameType.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"
#include "world/world_services.h"
#include "world/world_timers.h"

#include <vector>

class ProbeType : public GameType {
public:
    void reCreate(NativeInstance*, ArgPack* pack) override {
        float values[6] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
        pack->read("ffffff", &values[0], &values[1], &values[2], &values[3], &values[4],
                   &values[5]);
        placed.assign(values, values + 6);
    }
    int32_t getInfo(NativeInstance*, int code, int32_t argument) override {
        const struct {
            int code;
            Vector3 point;
        } kPoints[] = {{2, {1.0f, 2.0f, 3.0f}}, {3, {4.0f, 5.0f, 6.0f}}, {59, {7.0f, 8.0f, 9.0f}}};
        for (const auto& row : kPoints) {
            if (row.code == code) {
                auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR));
                if (out != nullptr) {
                    *out = row.point;
                }
                return 1;
            }
        }
        return code * 10;
    }

    std::vector<float> placed;
};

class WorldBindingsTest : public BindingsTest {
public:
    void SetUp() override {
        BindingsTest::SetUp();
        world_install_services();
        world_game.machine = machine;
        phys_world->time = 0.0f;
        phys_world->waterOn = 0;
        Class* target = machine->lookupClass(nullptr, "Target");
        ASSERT_NE(target, nullptr);
        targetType = static_cast<VmrunGameType*>(res_engine.getById(target->resourceId, 0));
        ASSERT_NE(targetType, nullptr);
        targetType->data.nativeType = &probe;
        probe.typeRef.bind(targetType);
        // Objects go under the record of the Games class, the root a null
        // parent means.
        Class* games = machine->lookupClass(nullptr, "Games");
        ASSERT_NE(games, nullptr);
        parentId = games->resourceId;
        world_root.set(parentId);
    }
    void TearDown() override {
        // Every object made under the parent goes through the world's queues.
        if (Resource* parent = res_engine.getById(parentId, 0)) {
            for (Resource* child = parent->firstChild(); child != nullptr;
                 child = child->nextSibling()) {
                if (child->type == UC_IGAME) {
                    ResourceRef handle;
                    handle.bind(child);
                    world_game.queueDestroy(handle);
                }
            }
        }
        world_game.flushQueues();
        while (T_ListNode* node = world_game.timerList.first()) {
            delete node;
        }
        world_game.timerCount = 0;
        T_List* lists[] = {&world_game.controlList, &world_game.driveList, &world_game.animateList};
        for (T_List* list : lists) {
            while (T_ListNode* node = list->first()) {
                delete node;
            }
        }
        world_game.controlCount = world_game.driveCount = world_game.animateCount = 0;
        world_root.release();
        if (targetType != nullptr) {
            targetType->data.nativeType = nullptr;
        }
        probe.typeRef.release();
        phys_world->waterOn = 0;
        world_game.machine = nullptr;
        world_remove_services();
        BindingsTest::TearDown();
    }

    // The id of the Target type, for GameRef.create.
    int targetTypeId() const { return static_cast<int>(targetType->id); }
    // Games.create(parent, Target, params, alias).
    Answer create(int parent, const char* params = "", const char* alias = "made") {
        return callOn(
            "Games", "create",
            {intValue(parent), intValue(targetTypeId()), stringValue(params), stringValue(alias)});
    }
    // The object of the static GameRef (made, other, ...) of Games.
    Resource* objectOf(const char* name) {
        Variable* field = machine->findClass("Games")->getStatic(name);
        Instance* ref = field != nullptr ? field->getInstance() : nullptr;
        ResourceRef* handle = ref != nullptr ? bind_handle_of(ref) : nullptr;
        return handle != nullptr ? handle->getResource() : nullptr;
    }
    // A static int of Target.
    int targetStatic(const char* name) {
        return machine->findClass("Target")->getStatic(name)->getInt();
    }

    ProbeType probe;
    VmrunGameType* targetType = nullptr;
    std::uint32_t parentId = 0;
};

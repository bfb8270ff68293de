#pragma once

// A world for the part instance tests: the part type test's packages and
// physics, game objects made as the world makes them (a game-instance record
// under a parent, its native record from the type's createInstance), and
// stand-ins for what a part meets: a car that answers the queries a part
// asks and records every command it is sent, and an inventory item.

#include "physics/CollisionShape.h"
#include "physics/RigidBody.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceResource.h"
#include "resources/PhysicsInstanceData.h"
#include "tests/fixtures/spawn_game_object.h"
#include "tests/vehicles/PartTypeTest.h"
#include "vehicles/PartInstance.h"
#include "vehicles/SlotAttachment.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"
#include "world/PhysicsRef.h"
#include "world/world_posted_events.h"
#include "world/world_timers.h"

#include <string>
#include <vector>

// A car as a part sees it: kind 5, free slots and a fitting slot from the
// test, itself as every part's car, its physics as every slot's attachment,
// a list of parts for getInfo 49 and every text command it receives.
class StandInCar : public GameType {
public:
    int32_t freeSlots = 1;
    int32_t fittingSlot = 7;
    uint32_t ownerId = 0x1234;
    ResourceRef physics;
    std::vector<uint32_t> parts;
    std::vector<std::string> commands;
    std::vector<std::string> asked; // the texts of getInfo 40

    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override {
        (void)record;
        (void)sender;
        const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
        if (code == 16 && text != nullptr) {
            commands.emplace_back(text);
        }
    }
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        switch (code) {
        case 7:
            return 5;
        case 39:
            return freeSlots;
        case 40: {
            const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
            asked.emplace_back(text != nullptr ? text : "");
            return fittingSlot;
        }
        case 43:
            if (auto* out = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE))) {
                out->assign(record->self);
            }
            return static_cast<int32_t>(record->self.id());
        case 47:
            if (auto* out =
                    static_cast<SlotAttachment*>(sys_token_get(argument, TOKEN_SLOT_ATTACHMENT))) {
                out->attachment.assign(physics);
            }
            return static_cast<int32_t>(physics.id());
        case 49:
            return nextPart(argument);
        case 63:
            return static_cast<int32_t>(ownerId);
        default:
            return 0;
        }
    }

private:
    int32_t nextPart(int32_t argument) {
        auto* walker = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE));
        if (walker == nullptr) {
            return 0;
        }
        size_t next = 0;
        if (walker->id() != 0) {
            while (next < parts.size() && parts[next] != walker->id()) {
                ++next;
            }
            ++next;
        }
        if (next >= parts.size()) {
            return 0;
        }
        walker->set(parts[next]);
        return static_cast<int32_t>(parts[next]);
    }
};

// An inventory item: kind 11 and nothing else.
class StandInItem : public GameType {
public:
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        (void)record;
        (void)argument;
        return code == 7 ? 11 : 0;
    }
};

class PartInstanceTest : public PartTypeTest {
public:
    void TearDown() override {
        for (auto& handle : objects) {
            if (Resource* made = handle->getResource()) {
                made->unload(1);
            }
        }
        objects.clear();
        for (auto& body : carBodies) {
            if (RigidBody* made = bodyOf(*body)) {
                phys_world->destroyBody(made);
            }
        }
        carBodies.clear();
        GameWorld& w = world_game;
        T_List* lists[] = {&w.unloadQueue, &w.deleteQueue, &w.timerList};
        for (T_List* list : lists) {
            while (T_ListNode* node = list->first()) {
                delete node;
            }
        }
        w.unloadCount = w.deleteCount = w.timerCount = 0;
        world_drop_posted_events();
        PartTypeTest::TearDown();
    }

    // The game type record of a part type entry of "vehicles.rpk", loaded.
    Resource* partType(uint32_t low) {
        typeOfEntry(low);
        return record(packageId(low));
    }
    static PartType* typeOf(Resource* typeRecord) {
        return PartType::partTypeOf(static_cast<GameTypeResource*>(typeRecord)->data.nativeType);
    }
    // A loaded run-time game type whose native half is native (the record
    // deletes it).
    static Resource* typeWith(GameType* native) {
        ResourceDescriptor descriptor;
        descriptor.type = UC_TGAME;
        descriptor.id = res_engine.allocRuntimeId();
        Resource* type =
            res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, res_engine.root());
        static_cast<GameTypeResource*>(type)->data.nativeType = native;
        native->typeRef.bind(type);
        type->setLoaded(1);
        return type;
    }

    // A game object of typeRecord under parent (the root when null), made
    // from params; unloaded at the test's end.
    Resource* spawn(Resource* typeRecord, const std::string& params, Resource* parent = nullptr) {
        Resource* made = spawn_game_object(typeRecord, params.c_str(), parent);
        objects.push_back(std::make_unique<ResourceRef>());
        objects.back()->bind(made);
        return made;
    }

    static PartInstance* partOf(Resource* object) {
        return static_cast<PartInstance*>(
            static_cast<GameInstanceResource*>(object)->data.nativeInstance);
    }
    static GameInstanceData& data(Resource* object) {
        return static_cast<GameInstanceResource*>(object)->data;
    }
    static RigidBody* bodyOf(ResourceRef& physics) {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }
    // A stand-in car object with a body of its own as its slots' attachment.
    Resource* carObject(StandInCar* car) {
        Resource* object = spawn(typeWith(car), "");
        data(object).eventMask = 0x10;
        ResourceRef owner;
        owner.bind(object);
        BodyDefinition* box =
            phys_world->createDefinition(100.0f, SHAPE_BOX, 1.0f, 0.5f, 2.0f, nullptr);
        Vector3 at = {0.0f, 1.0f, 0.0f};
        PhysicsRef::create(car->physics, owner, box, at, nullptr, "car_body");
        carBodies.push_back(std::make_unique<ResourceRef>());
        carBodies.back()->assign(car->physics);
        return object;
    }

private:
    std::vector<std::unique_ptr<ResourceRef>> objects;
    std::vector<std::unique_ptr<ResourceRef>> carBodies;
};

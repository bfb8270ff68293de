#pragma once

// A world for the pedestrian manager's tables: the resource engine with the
// world's upward table, a walk object (the parent of the ped objects) and
// pedestrian game types of a recording native type, which makes ped records
// and logs every creation text, re-creation pack and destruction.

#include "platform/ArgPack.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "tests/fixtures/walk_text.h"
#include "traffic/PedestrianManager.h"
#include "world/GameWorld.h"
#include "world/types/PedType.h"
#include "world/world_services.h"

#include <array>
#include <cstdlib>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// One reCreate: the seven values of the pack.
using PedPack = std::array<float, 7>;

class RecordingPedType : public GameType {
public:
    NativeInstance* createInstance(ResourceRef& object, const char* params) override {
        auto* ped = new PedInstance;
        ped->self.assign(object);
        created.push_back(params != nullptr ? params : "");
        return ped;
    }
    int destroyInstance(NativeInstance* record, int mode) override {
        (void)mode;
        ++destroyed;
        delete record;
        return 1;
    }
    void reCreate(NativeInstance* record, ArgPack* pack) override {
        PedPack values = {};
        pack->read("fffffff", &values[0], &values[1], &values[2], &values[3], &values[4],
                   &values[5], &values[6]);
        packs.push_back(values);
        last[static_cast<PedInstance*>(record)->self.id()] = values;
    }

    std::vector<std::string> created;
    std::vector<PedPack> packs;
    std::map<uint32_t, PedPack> last; // by object id
    int destroyed = 0;
};

class PedestrianWorld : public testing::Test {
public:
    void SetUp() override {
        res_engine.init();
        world_install_services();
        PedestrianManager::setDensity(0.01f, 0.011f);
        std::srand(7);
        walk.bind(record(UC_IGAME, nullptr));
        manager = std::make_unique<PedestrianManager>(0.0f);
    }
    void TearDown() override {
        manager.reset();
        walk.release();
        for (ResourceRef& handle : typeHandles) {
            handle.release();
        }
        res_engine.deinit();
        world_remove_services();
        PedestrianManager::setDensity(0.01f, 0.011f);
    }

    // A new game type of the recording ped type; its handle is the test's.
    ResourceRef& pedType() {
        Resource* type = record(UC_TGAME, nullptr);
        auto* native = new RecordingPedType;
        static_cast<GameTypeResource*>(type)->data.nativeType = native;
        native->typeRef.bind(type);
        type->setLoaded(1);
        natives.push_back(native);
        typeHandles.emplace_back();
        typeHandles.back().bind(type);
        return typeHandles.back();
    }

    // The ped objects under the walk object now (queued ones included).
    int pedObjects() {
        int n = 0;
        for (Resource* c = walk.getResource()->firstChild(); c != nullptr; c = c->nextSibling()) {
            n += c->type == UC_IGAME ? 1 : 0;
        }
        return n;
    }
    // Runs the world's destruction queues.
    static void flush() { world_game.flushQueues(); }

    static Resource* record(std::uint32_t kind, Resource* parent) {
        ResourceDescriptor descriptor;
        descriptor.type = kind;
        descriptor.id = res_engine.allocRuntimeId();
        descriptor.flags = kind == UC_IGAME ? RIF_INSTANCE | RIF_OBJECT : 0;
        Resource* made = res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, parent);
        if (kind == UC_IGAME) {
            static_cast<GameInstanceResource*>(made)->markLoaded();
        }
        return made;
    }

    // Adds the square room of side size round (x, z) under key; doorways
    // name the keys behind its south, east, north and west edges (-1: wall).
    WalkNetwork* room(int key, float x, float z, float size, std::array<int, 4> doorways,
                      const std::vector<int32_t>& neighbours) {
        WalkTextBytes data;
        data.room(x, z, size, doorways.data(), neighbours);
        EXPECT_EQ(manager->addWalkNetwork(key, data.text().c_str(), walk), 1);
        return manager->network(key);
    }
    // The first count pedestrians of network, in list order.
    static std::vector<Pedestrian*> walkers(WalkNetwork* network) {
        std::vector<Pedestrian*> out;
        for (Pedestrian* p = network->pedestrians; p != nullptr; p = p->next) {
            out.push_back(p);
        }
        return out;
    }

    std::unique_ptr<PedestrianManager> manager;
    ResourceRef walk;
    std::vector<RecordingPedType*> natives;
    std::deque<ResourceRef> typeHandles;
};

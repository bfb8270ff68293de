#pragma once

// A world for one vehicle test: an own working folder holding the built
// vehicle packages ("vehicles.rpk" with the part types, and the "part.rpk",
// "decals.rpk" and "sound.rpk" their defaults name), the world tests' script
// package as "system.rpk" (the system classes and the impact effect), the
// descriptors of tests/fixtures/vehicles under "parts\" and "Meshes\hull.msh"
// (the hull of the cube from 0 to 2, centre of mass (1, 1, 1)); an initialised
// resource engine and physics world joined by the physics, world and vehicle
// entries of the upward tables. Types without a resource class of their own
// yet (render types, textures) get the probe's, so every default handle
// resolves.

#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/phys_resource_services.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourcePackage.h"
#include "resources/ResourceServices.h"
#include "resources/world_frame_counter.h"
#include "tests/fixtures/ProbeResource.h"
#include "tests/fixtures/type_fixture_files.h"
#include "tests/support/WorkFolder.h"
#include "tests/world/world_script_probe.h"
#include "vehicles/PartSlot.h"
#include "vehicles/PartType.h"
#include "vehicles/car_services.h"
#include "world/GameWorld.h"
#include "world/world_services.h"
#include "world/world_settings.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

inline std::string vehicle_test_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

class PartTypeTest : public testing::Test {
public:
    void SetUp() override {
        folder = std::make_unique<WorkFolder>(vehicle_test_name());
        copy_type_fixture_files(VARNOK_VEHICLE_PACKAGES, VARNOK_VEHICLE_FIXTURES, "parts");
        world_place_script_package();
        for (uint32_t type = 1; type < RES_TYPE_COUNT; ++type) {
            if (res_type_factory(type) == nullptr) {
                probes.push_back(std::make_unique<ProbeType>(type));
            }
        }
        world_settings = WorldSettings{};
        world_frame_counter = 1;
        res_engine.init();
        phys_world->init();
        phys_install_resource_services();
        world_install_services();
        car_install_services();
        vehiclesIndex = res_engine.registerPackage("vehicles.rpk");
        ASSERT_NE(vehiclesIndex, RES_NO_PACKAGE);
        emptyDefinitions = phys_world->definitionCount;
        // The physics body type comes with a definition of its own.
        record(packageId(12))->acquire(nullptr, ACQ_SELF, 1.0f, 0.0f, 0.0f);
        definitions = phys_world->definitionCount;
    }

    void TearDown() override {
        types.clear();
        res_engine.deinit();
        EXPECT_EQ(phys_world->definitionCount, emptyDefinitions);
        phys_world->clear();
        car_remove_services();
        world_remove_services();
        res_services = ResourceServices{};
        for (char* text : texts) {
            sys_token_drop(text);
            sys_free(text);
        }
        texts.clear();
        probes.clear();
        folder.reset();
    }

    // The global id of an entry of "vehicles.rpk".
    uint32_t packageId(uint32_t low) const { return vehiclesIndex << 16 | low; }

    // An entry of "vehicles.rpk", found (its package opened) but not loaded.
    static Resource* record(uint32_t id) { return res_engine.getById(id, 0); }

    // The part type of a game type entry of "vehicles.rpk", the entry loaded
    // now as the engine loads it (detail 1.0) or at another detail; null when
    // it has none.
    PartType* typeOfEntry(uint32_t low, float detail = 1.0f) {
        Resource* type = record(packageId(low));
        if (type == nullptr) {
            return nullptr;
        }
        if (detail == 1.0f) {
            type->acquire(nullptr, ACQ_SELF, detail, 0.0f, 0.0f);
        } else {
            ResourcePackage* package = res_engine.packageOf(type->id);
            uint8_t* data = package->readData(type);
            type->load(data, detail);
            ResourcePackage::freeData(data);
        }
        return PartType::partTypeOf(static_cast<GameTypeResource*>(type)->data.nativeType);
    }

    // A descriptor text as a game type resource hands it over: a NUL-ended
    // copy named by a TOKEN_TEXT token, kept until the test ends. The
    // creation text "- N L" for it.
    std::string textArguments(const std::string& text) {
        char* copy = static_cast<char*>(sys_alloc(static_cast<int>(text.size()) + 1));
        std::memcpy(copy, text.c_str(), text.size() + 1);
        texts.push_back(copy);
        return "- " + std::to_string(sys_token_of(copy, TOKEN_TEXT)) + " " +
               std::to_string(text.size());
    }

    // A part type made by the factory from parameters, its own handle on the
    // "holder" entry of "vehicles.rpk" (so its package ids translate into
    // that package); deleted by the test's end.
    PartType* created(const std::string& parameters) {
        GameType* made = car_make_part_type(parameters.c_str(), record(packageId(1)));
        types.emplace_back(PartType::partTypeOf(made));
        return types.back().get();
    }
    // The same from a descriptor text, loaded.
    PartType* fromText(const std::string& text) {
        PartType* type = created(textArguments(text));
        type->load();
        return type;
    }

    std::vector<std::unique_ptr<PartType>> types;
    uint32_t vehiclesIndex = 0;
    // The physics world's definitions after start-up, and with the loaded
    // physics body type (entry 12) beside them.
    int emptyDefinitions = 0;
    int definitions = 0;

private:
    std::unique_ptr<WorkFolder> folder;
    std::vector<std::unique_ptr<ProbeType>> probes;
    std::vector<char*> texts;
};

// The i-th slot of a type in declaration order, or null.
inline PartSlot* slot_at(const PartType* type, int index) {
    T_ListNode* node = type->slots.first();
    for (int i = 0; i < index && node != nullptr; ++i) {
        node = node->next();
    }
    return static_cast<PartSlot*>(node);
}

#pragma once

// A world for the city's types: "system.rpk" as the first package, the
// world types' packages, the city package
// (tests/fixtures/world_types/city.manifest) under each name its records are
// looked up by, the twenty-bone skeleton and the three-key clip beside them,
// and on request a ground that is its world tree's root and runs the
// recording traffic and pedestrian managers.

#include "physics/RigidBody.h"
#include "render/rnd_resource_services.h"
#include "resources/PhysicsInstanceData.h"
#include "tests/world/RecordingTraffic.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/PhysicsRef.h"
#include "world/types/GroundType.h"

#include <filesystem>
#include <fstream>
#include <string>

// Entries of "types.rpk" the city's tests use.
enum CityEntry : uint32_t {
    CITY_GROUND = 22,
    CITY_ROAD = 440,
    CITY_WALK = 441,
    CITY_HUMAN = 442,
    CITY_ANIMAL = 443,
    CITY_FIGURE = 444,
    CITY_PED = 445,
    CITY_BUILDING = 446,
    CITY_HOUSE = 447,
    CITY_WALL = 448,
    CITY_ROOF = 449,
    CITY_PAINT = 450,
    CITY_BARE_HUMAN = 451,
};

class CityTest : public WorldTypesTest {
public:
    void SetUp() override {
        WorldTypesTest::SetUp();
        // As in the game, "system.rpk" is the first package: absolute ids
        // below 0x10000 are its entries.
        res_engine.deinit();
        res_engine.init();
        ASSERT_EQ(res_engine.registerPackage("system.rpk"), 0u);
        typesIndex = res_engine.registerPackage("types.rpk");
        rnd_install_animation_services();
        namespace fs = std::filesystem;
        fs::create_directories("obstacles");
        const std::string city = std::string(VARNOK_WORLD_TYPE_PACKAGES) + "/city.rpk";
        for (const char* name : {"obstacles/common.rpk", "particles.rpk", "humans.rpk"}) {
            fs::copy_file(city, name);
        }
        const std::string animation = std::string(VARNOK_FIXTURE_DIR) + "/animation/";
        fs::copy_file(animation + "twenty.skeleton", "twenty.skeleton");
        fs::copy_file(animation + "three_keys.clip", "three_keys.clip");
    }
    void TearDown() override {
        WorldTypesTest::TearDown();
        rnd_remove_animation_services();
        world_road_type_id = 0;
    }

    // A ground that is its world tree's root, with the recording managers
    // when traffic is set.
    Resource* cityGround(bool traffic) {
        if (traffic) {
            std::ofstream("city.net") << "ROADS";
        }
        typeOfEntry(CITY_GROUND);
        ground = spawn(entry(packageId(CITY_GROUND)),
                       traffic ? "0x1e,0,0,0,0,0,0,,city.net" : "0x1e,0,0,0,0,0,0,,", nullptr,
                       packageId(0x300 + madeGrounds++), RIF_WORLDTREEROOT);
        return ground;
    }
    // An object of the type entry low made from params under parent.
    Resource* cityObject(uint32_t low, const std::string& params, Resource* parent) {
        typeOfEntry(low);
        return spawn(entry(packageId(low)), params, parent);
    }
    GroundInstance* groundRecord() { return recordOf<GroundInstance>(ground); }
    static RigidBody* bodyOf(ResourceRef& physics) {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }
    // Event code with a text to object, at once.
    static void sendText(Resource* object, const std::string& text) {
        ResourceRef target;
        target.bind(object);
        world_game.sendTextEvent(target, nullptr, 16, text.c_str(), nullptr);
    }
    static int32_t ask(Resource* object, int code, int32_t argument = 0) {
        ResourceRef handle;
        handle.bind(object);
        return world_game.getInfo(handle, code, argument);
    }

    RecordingTrafficBindings bindings;
    Resource* ground = nullptr;
    int madeGrounds = 0;
};

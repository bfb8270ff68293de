#pragma once

// A world for the object-like types' tests: a physics world joined to the
// resources, the type packages of tests/fixtures/world_types ("types.rpk"
// registered, "frontend.rpk" beside it) with the world scripts' "system.rpk",
// "Meshes\hull.msh" (the cube from 0 to 2), the tone of the sound fixtures
// and the descriptors of the fixture folder under "props\". Types without a
// resource class of their own get the probe's.

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/phys_resource_services.h"
#include "platform/Matrix4.h"
#include "platform/sys_memory.h"
#include "platform/sys_token.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourcePackage.h"
#include "resources/ResourceServices.h"
#include "resources/world_frame_counter.h"
#include "script/runtime/vm_fields.h"
#include "tests/fixtures/ProbeResource.h"
#include "tests/fixtures/spawn_game_object.h"
#include "tests/fixtures/type_fixture_files.h"
#include "tests/world/WorldBodyTest.h"
#include "world/RenderRef.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The first child of parent with the alias, or null.
inline Resource* child_named(Resource* parent, const char* alias) {
    for (Resource* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->alias != nullptr && std::strcmp(child->alias, alias) == 0) {
            return child;
        }
    }
    return nullptr;
}

// The matrix of "bone00" of the render instance; what is attached there
// lands in attached.
inline Matrix4 bone_of(ResourceRef& render, ResourceRef& attached) {
    Matrix4 matrix = {};
    RenderRef::getBoneMatrix(render, RenderRef::getBoneId(render, "bone00"), &attached, &matrix);
    return matrix;
}

// The number of children of parent with the alias.
inline int children_named(Resource* parent, const char* alias) {
    int count = 0;
    for (Resource* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
        count += child->alias != nullptr && std::strcmp(child->alias, alias) == 0 ? 1 : 0;
    }
    return count;
}

class WorldTypesTest : public WorldBodyTest {
public:
    void SetUp() override {
        WorldBodyTest::SetUp();
        copy_type_fixture_files(VARNOK_WORLD_TYPE_PACKAGES, VARNOK_WORLD_TYPE_FIXTURES, "props");
        std::filesystem::copy_file(std::string(VARNOK_FIXTURE_DIR) + "/sound/tone.wav", "tone.wav");
        for (uint32_t type = 1; type < RES_TYPE_COUNT; ++type) {
            if (res_type_factory(type) == nullptr) {
                probes.push_back(std::make_unique<ProbeType>(type));
            }
        }
        world_frame_counter = 1;
        phys_install_resource_services();
        typesIndex = res_engine.registerPackage("types.rpk");
        ASSERT_NE(typesIndex, RES_NO_PACKAGE);
    }

    void TearDown() override {
        world_game.config.release();
        clearWorld();
        for (auto& handle : spawned) {
            if (Resource* made = handle->getResource()) {
                made->unload(1);
            }
        }
        spawned.clear();
        if (heldType != nullptr) {
            static_cast<GameTypeResource*>(entry(packageId(1)))->data.nativeType = nullptr;
            heldType = nullptr;
        }
        releaseObjects();
        ownTypes.clear();
        for (char* text : texts) {
            sys_token_drop(text);
            sys_free(text);
        }
        texts.clear();
        // The resources go first: a physics body type frees its definition.
        WorldTest::TearDown();
        phys_world->clear();
        res_services = ResourceServices{};
        probes.clear();
    }

    // The global id of an entry of "types.rpk".
    uint32_t packageId(uint32_t low) const { return typesIndex << 16 | low; }
    // An entry of "types.rpk", found (its package opened) but not loaded.
    static Resource* entry(uint32_t id) { return res_engine.getById(id, 0); }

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

    // A native type made by factory from parameters, its own handle on the
    // "holder" entry of "types.rpk" (so its package ids translate into that
    // package); deleted at the test's end.
    template <typename Type>
    Type* madeType(GameType* (*factory)(const char*, Resource*), const std::string& parameters) {
        Resource* holder = entry(packageId(1));
        GameType* made = factory(parameters.c_str(), holder);
        made->typeRef.bind(holder);
        ownTypes.emplace_back(made);
        return static_cast<Type*>(made);
    }

    // The native type of a game type entry of "types.rpk", the entry loaded
    // now; null when it has none.
    GameType* typeOfEntry(uint32_t low) {
        Resource* type = entry(packageId(low));
        if (type == nullptr) {
            return nullptr;
        }
        type->acquire(nullptr, ACQ_SELF, 1.0f, 0.0f, 0.0f);
        return static_cast<GameTypeResource*>(type)->data.nativeType;
    }

    // A game object of the type entry typeRecord under parent (the world's
    // root when null), with its native record made from params as the world
    // makes it; unloaded at the test's end.
    // A given id places the object in that id's package; extra flags join
    // the game instance's own.
    Resource* spawn(Resource* typeRecord, const std::string& params, Resource* parent = nullptr,
                    uint32_t id = 0, uint32_t flags = 0) {
        Resource* made = spawn_game_object(typeRecord, params.c_str(), parent, id, flags);
        spawned.push_back(std::make_unique<ResourceRef>());
        spawned.back()->bind(made);
        return made;
    }
    // The "holder" entry of "types.rpk", loaded as the game type of native
    // (one type per test).
    Resource* holderOf(GameType* native) {
        Resource* holder = entry(packageId(1));
        static_cast<GameTypeResource*>(holder)->data.nativeType = native;
        native->typeRef.bind(holder);
        holder->setLoaded(1);
        heldType = native;
        return holder;
    }
    // The Config object with an instance of the world tests' class, its
    // "gravity" and "ground_friction" set.
    void settings(float gravity, float friction) {
        Resource* config = object(typeWith(nullptr));
        Instance* instance = world_new_script_object(scripts(), "Config");
        data(config).scriptObject = instance;
        vm_set_float_field(instance, "gravity", gravity);
        vm_set_float_field(instance, "ground_friction", friction);
        world_game.config.bind(config);
    }
    // The native record of a game object.
    template <typename Record>
    static Record* recordOf(Resource* object) {
        return static_cast<Record*>(data(object).nativeInstance);
    }

    uint32_t typesIndex = 0;
    GameType* heldType = nullptr;

private:
    std::vector<std::unique_ptr<ResourceRef>> spawned;
    std::vector<std::unique_ptr<GameType>> ownTypes;
    std::vector<std::unique_ptr<ProbeType>> probes;
    std::vector<char*> texts;
};

#include "physics/CollisionShape.h"
#include "physics/PhysicsServices.h"
#include "render/HashTable.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "resources/ResourceServices.h"
#include "script/runtime/ScriptServices.h"
#include "tests/world/WorldTest.h"

#include <filesystem>

namespace {

using WorldServices = WorldTest;

TEST_F(WorldServices, TheCollectorSeesConfigWorldRootAndGameInitInThatOrder) {
    Resource* script = typeWith(nullptr);
    Resource* config = object(script, true);
    Resource* init = object(script);
    world_game.config.bind(config);
    world_game.gameInit.bind(init);
    Instance* roots[3] = {};
    ASSERT_NE(vm_services.worldRootInstances, nullptr);
    EXPECT_EQ(vm_services.worldRootInstances(roots, 3), 3);
    EXPECT_EQ(roots[0], data(config).scriptObject);
    EXPECT_EQ(roots[1], nullptr);
    EXPECT_EQ(roots[2], nullptr);
    EXPECT_EQ(vm_services.worldRootInstances(roots, 1), 1);
    world_game.config.release();
    world_game.gameInit.release();
}

// The physics table reaches the world's dispatch and queries, and loses
// them again when the entries are removed.
TEST_F(WorldServices, PhysicsEventsAndQueriesReachTheObjectsNativeType) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    type->answers[1] = 77;
    Resource* made = object(typeRecord);
    data(made).eventMask = 0xFFFFFFFFu;
    ASSERT_NE(phys_services.sendEvent, nullptr);
    ASSERT_NE(phys_services.getInfo, nullptr);
    phys_services.sendEvent(ref(made), nullptr, 16, 5);
    EXPECT_EQ(phys_services.getInfo(ref(made), 1, 0), 77);
    ASSERT_EQ(slot_log.size(), 2u);
    EXPECT_EQ(slot_log[0].slot, 11);
    EXPECT_EQ(slot_log[0].code, 16u);
    EXPECT_EQ(slot_log[0].argument, 5);
    EXPECT_EQ(slot_log[1].slot, 12);
    world_remove_services();
    EXPECT_EQ(phys_services.sendEvent, nullptr);
    EXPECT_EQ(phys_services.getInfo, nullptr);
    world_install_services();
}

// The binding cache's entries come with the early ones, so the engine's
// start-up (ahead of the render system's in the game main) makes the cache.
TEST(WorldServicesEarly, TheEngineStartUpMakesTheRenderersBindingCache) {
    world_install_services();
    ASSERT_NE(res_services.createAnimationBindingCache, nullptr);
    ASSERT_NE(res_services.freeAnimationBindingCache, nullptr);
    res_engine.init();
    HashTable* cache = res_engine.animationBindingCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->freeCount(), 100);
    res_engine.deinit();
    world_remove_services();
    EXPECT_EQ(res_services.createAnimationBindingCache, nullptr);
    EXPECT_EQ(res_services.freeAnimationBindingCache, nullptr);
}

// The handle operations of the resource engine reach a game object's
// native type and the world's destruction queue.
TEST_F(WorldServices, HandlesReParentGameObjectsThroughTheirTypeAndQueueThemForDestruction) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* made = object(typeRecord);
    Resource* parent = record(UC_IGAME);
    EXPECT_EQ(ref(made).setParent(ref(parent)), 1);
    EXPECT_EQ(made->parentRecord(), parent);
    EXPECT_EQ(ref(parent).setParent(ref(made)), 0); // a bare record: no type
    ResourceRef& handle = ref(made);
    EXPECT_EQ(handle.destroy(), 1);
    EXPECT_EQ(world_game.deleteCount, 1);
    world_game.flushQueues();
    EXPECT_EQ(handle.getResource(), nullptr);
}

// The game main installs the world's entries before the engine starts:
// with them physics builds a body type's shape from its mesh file, and
// removing them leaves a body type without one.
TEST_F(WorldServices, AStartedGameGivesAPhysicsBodyTypeItsShape) {
    std::filesystem::copy_file(std::string(VARNOK_FIXTURE_DIR) + "/meshes/box.msh", "box.msh");
    const std::string text = "shape box.msh\r\nmass 1\r\ntype 6\r\n";
    phys_world->init();
    for (int installed = 1; installed >= 0; --installed) {
        if (installed == 0) {
            world_remove_services();
        }
        Resource* made = record(UC_TPHYSICSBODY);
        made->dataLength = static_cast<uint32_t>(text.size());
        made->load(text.data(), 1.0f);
        auto* type = static_cast<PhysicsBodyTypeResource*>(made);
        if (installed != 0) {
            ASSERT_NE(type->data.shape, nullptr);
            EXPECT_GT(type->data.shape->vertexCount, 0);
            EXPECT_NE(type->data.definition, nullptr);
        } else {
            EXPECT_EQ(type->data.shape, nullptr);
        }
        type->unload(0);
        delete type;
    }
    world_install_services();
    phys_world->clear();
}

// The physics entries come with the world's: without them a physics instance
// never takes its body's pose, so nothing attached to a body follows it, and
// clips never see the physics clock advance.
TEST(WorldServicesEarly, ThePhysicsEntriesComeAndGoWithTheWorlds) {
    world_install_services();
    EXPECT_NE(res_services.bodyPose, nullptr);
    EXPECT_NE(res_services.physicsTime, nullptr);
    EXPECT_NE(res_services.readShape, nullptr);
    EXPECT_NE(res_services.destroyBody, nullptr);
    world_remove_services();
    EXPECT_EQ(res_services.bodyPose, nullptr);
    EXPECT_EQ(res_services.physicsTime, nullptr);
    EXPECT_EQ(res_services.readShape, nullptr);
    EXPECT_EQ(res_services.destroyBody, nullptr);
}

} // namespace

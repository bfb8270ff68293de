#include "physics/PhysicsServices.h"
#include "render/HashTable.h"
#include "resources/ResourceServices.h"
#include "script/runtime/ScriptServices.h"
#include "tests/world/WorldTest.h"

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

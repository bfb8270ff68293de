// Parts for real in a stepped world: a wing mounts on a loose bracket, is
// knocked off by two hits, falls to the floor and is tidied away once nobody
// sees it.
#include "physics/PhysicsWorld.h"
#include "tests/physics/physics_scene_builder.h"
#include "tests/vehicles/PartInstanceTest.h"

namespace {

using PartsTogether = PartInstanceTest;

TEST_F(PartsTogether, AKnockedOffWingFallsToTheFloorAndGoesWhenUnseen) {
    GameInstanceResource* root = scene_world_root();
    scene_floor(root);
    Resource* bracket = spawn(partType(21), "0,0.1,0,0,0,0", root);
    Resource* wing = spawn(partType(25), "", bracket);
    PartInstance* part = partOf(wing);
    ASSERT_EQ(part->placement, PART_ON_SLOT);
    ASSERT_EQ(partOf(bracket)->slotAt(0)->flags, SLOT_HOLDS_CHILD);
    // The bracket is awake on the floor, so what falls from it falls.
    bodyOf(partOf(bracket)->physics)->attachmentRoot()->wake();
    ResourceRef self;
    self.bind(wing);
    for (int hit = 0; hit < 2; ++hit) {
        world_game.sendTextEvent(self, nullptr, 4, "5,0,0", nullptr);
    }
    EXPECT_EQ(part->tear, 0.0f);
    ASSERT_EQ(part->placement, PART_LOOSE);
    EXPECT_EQ(wing->parentRecord(), root);
    RigidBody* body = bodyOf(part->physics);
    ASSERT_NE(body, nullptr);
    float start = body->state().position.y;
    for (int step = 0; step < 200; ++step) {
        phys_world->step(0.02f);
        world_game.runTimers();
    }
    // The hull's centre of mass rests about 1 m over the floor.
    EXPECT_LT(body->state().position.y, start);
    EXPECT_GT(body->state().position.y, 0.5f);
    EXPECT_LT(body->state().position.y, 1.5f);
    EXPECT_LT(body->attachmentRoot()->state().velocity.length(), 0.5f);
    // Its check at 10 s: seen, it stays; then, below "object_detail", it goes.
    world_settings.objectDetail = 0.5f;
    wing->requestedDetail = 1.0f;
    while (phys_world->time < 10.5f) {
        phys_world->step(0.02f);
        world_game.runTimers();
    }
    EXPECT_EQ(world_game.deleteCount, 0);
    wing->requestedDetail = 0.1f;
    while (phys_world->time < 21.0f) {
        phys_world->step(0.02f);
        world_game.runTimers();
    }
    EXPECT_EQ(world_game.deleteCount, 1);
    world_game.flushQueues();
    EXPECT_EQ(self.getResource(), nullptr);
    scene_forget_active_collisions();
}

} // namespace

/*
 * Checks what PhysicsRef::acquireBody gives for an instance with a body, for one whose body has
 * died, and for handles that are no physics instance.
 */
#include "resources/PhysicsInstanceData.h"
#include "tests/world/WorldBodyTest.h"
#include "world/PhysicsRef.h"

namespace {

using PhysicsRefBody = WorldBodyTest;

TEST_F(PhysicsRefBody, AnInstanceWithItsBodyGivesItsData) {
    Matrix3 identity;
    identity.setIdentity();
    RigidBody* body = nullptr;
    Resource* instance = placedBody({1, 2, 3}, identity, &body);
    PhysicsInstanceData* data = PhysicsRef::acquireBody(ref(instance));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->body.target(), body);
    EXPECT_EQ(world_game.deleteCount, 0);
}

TEST_F(PhysicsRefBody, AnInstanceWhoseBodyIsGoneIsQueuedForDestruction) {
    Matrix3 identity;
    identity.setIdentity();
    RigidBody* body = nullptr;
    Resource* instance = placedBody({0, 0, 0}, identity, &body);
    // Only the body is destroyed; the instance stays alive until the flush below.
    phys_world->destroyBody(body);
    ResourceRef& handle = ref(instance);
    EXPECT_EQ(PhysicsRef::acquireBody(handle), nullptr);
    // The lookup itself queues the orphaned instance, so asking for a body can change the world.
    EXPECT_EQ(world_game.deleteCount, 1);
    world_game.flushQueues();
    EXPECT_EQ(handle.getResource(), nullptr);
}

TEST_F(PhysicsRefBody, HandlesThatPlaceNoBodyGiveNull) {
    ResourceRef empty;
    EXPECT_EQ(PhysicsRef::acquireBody(empty), nullptr);
    EXPECT_EQ(PhysicsRef::acquireBody(ref(owner)), nullptr); // a game object
    // A handle of the wrong kind is refused without queuing its resource; otherwise the lookup
    // would destroy the owner.
    EXPECT_EQ(world_game.deleteCount, 0);
}

} // namespace

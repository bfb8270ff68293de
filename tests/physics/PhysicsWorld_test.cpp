/*
 * Checks that the world starts with its documented-by-test defaults and can be taken down
 * completely. These tests use the shared world without the fixture, so each has to call init()
 * first and clear() last. Initialisation creates two container bodies, one for active and one for
 * sleeping bodies, and they count as ordinary bodies and definitions.
 */
#include "physics/PhysicsWorld.h"

#include "physics/BodyDefinition.h"
#include "physics/Joint.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <gtest/gtest.h>

namespace {

void expect_container(const RigidBody* root) {
    // A failed assertion leaves this helper alone; the calling test goes on.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->flags & RB_DYNAMIC, 0u);
    const BodyState& s = root->state();
    EXPECT_EQ(s.position.x, 0.0f);
    EXPECT_EQ(s.position.y, 0.0f);
    EXPECT_EQ(s.position.z, 0.0f);
    EXPECT_EQ(s.orientation.w, 1.0f);
    ASSERT_NE(root->bodyDefinition(), nullptr);
    EXPECT_EQ(root->bodyDefinition()->flags, 0x505u);
}

} // namespace

TEST(PhysicsWorld, InitSetsTheDefaultsAndTwoRootContainers) {
    PhysicsWorld& w = *phys_world;
    w.init();
    EXPECT_EQ(w.time, 0.0f);
    EXPECT_EQ(w.stepLength, 0.02f);
    EXPECT_EQ(w.dt, 0.02f);
    EXPECT_EQ(w.gravityOn, 1);
    EXPECT_EQ(w.gravity.x, 0.0f);
    EXPECT_EQ(w.gravity.y, -9.81f);
    EXPECT_EQ(w.gravity.z, 0.0f);
    EXPECT_EQ(w.airDensity, 1.2928f);
    EXPECT_EQ(w.waterOn, 0);
    EXPECT_EQ(w.waterNormal.y, -1.0f);
    EXPECT_EQ(w.waterPoint.y, -7.0f);
    EXPECT_EQ(w.waterFlow.x, 0.0f);
    EXPECT_EQ(w.waterCoefficient1, 300.0f);
    EXPECT_EQ(w.waterCoefficient2, 550.0f);
    EXPECT_EQ(w.loadAverage, 0.0f);
    EXPECT_EQ(w.stepTimeAverage, 0.0f);
    expect_container(w.activeRoot);
    expect_container(w.sleepingRoot);
    EXPECT_NE(w.activeRoot, w.sleepingRoot);
    // Two rather than zero: each container is a body and has a definition of its own.
    EXPECT_EQ(w.bodyCount, 2);
    EXPECT_EQ(w.definitionCount, 2);
    // Leaves the shared world empty for whichever test runs next.
    w.clear();
}

TEST(PhysicsWorld, ClearDestroysEverything) {
    PhysicsWorld& w = *phys_world;
    w.init();
    RigidBody* awake = body_at(sphere_definition(1.0f), 0.0f, 5.0f);
    w.createAttachedBody(awake, sphere_definition(0.5f), Vector3{1.0f, 5.0f, 0.0f}, nullptr);
    RigidBody* sleeper = body_at(sphere_definition(2.0f, BD_NOGRAVITY));
    sleeper->sleep();
    BodyDefinition* kept = sphere_definition(3.0f);
    // Without this flag the definition does not go away with its body, so clear() has to find it
    // through the definition list.
    kept->flags &= ~BD_AUTODELETE;
    body_at(kept);
    w.createDefinition(1.0f, SHAPE_BOX, 1.0f, 1.0f, 1.0f, nullptr); // no body
    w.addJoint(new Joint);
    // Appended to the list directly, so the count has to be set by hand to match.
    w.contacts.append(new Joint);
    w.contactCount = 1;
    TrackedPtr link;
    // Tracks a body in order to see that destroying it clears the link.
    link.moveTo(awake);

    w.clear();
    EXPECT_EQ(w.activeRoot, nullptr);
    EXPECT_EQ(w.sleepingRoot, nullptr);
    EXPECT_EQ(w.bodyCount, 0);
    EXPECT_EQ(w.definitionCount, 0);
    EXPECT_EQ(w.jointCount, 0);
    EXPECT_EQ(w.contactCount, 0);
    // The single contact above is counted as removed, not just dropped.
    EXPECT_EQ(w.contactsRemoved, 1);
    EXPECT_TRUE(w.joints.isEmpty());
    EXPECT_TRUE(w.contacts.isEmpty());
    EXPECT_TRUE(w.definitions.isEmpty());
    EXPECT_EQ(link.target(), nullptr);
    // What is left unfreed here the sanitizer build's leak checker reports.
}

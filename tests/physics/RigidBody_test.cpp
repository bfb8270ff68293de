/*
 * Checks how a body's state takes up forces, torques and impulses, and how points and vectors are
 * read back from it. Each test builds its spheres in the fixture's `phys_world`, calls the bodies
 * directly without stepping the world, and compares the state with values worked out by hand.
 * Forces and torques pile up from call to call, so an expected total depends on the calls above
 * it. The last test follows a chain of attached bodies up to the one that carries them.
 */
#include "physics/RigidBody.h"

#include "physics/Attachment.h"
#include "physics_harness.h"

#include <gtest/gtest.h>

namespace {

using RigidBodyForces = PhysicsTest;

void expect_vector(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// A 2 kg sphere of radius 0.5 (inverse inertia 5), turned a quarter about y so
// that body x is world -z.
RigidBody* turned_sphere() {
    Matrix3 r;
    r.setFromAxisAngle(0, 1, 0, 1.5707964f);
    return phys_world->createBody(sphere_definition(2.0f), Vector3{0, 1, 0}, &r);
}

} // namespace

TEST_F(RigidBodyForces, ForcesAddTorqueOnlyWithAPoint) {
    RigidBody* b = turned_sphere();
    Vector3 f = {0, 1, 0};
    Vector3 x = {1, 0, 0};
    // With a null point a force adds no torque. The turn about y leaves (0, 1, 0) as it is, so the
    // local variants add the same vector and the four calls sum to 4.
    b->addForceAtLocalPoint(f, nullptr);
    b->addForceAtOffset(f, nullptr);
    b->addLocalForceAtLocalPoint(f, nullptr);
    b->addLocalForceAtOffset(f, nullptr);
    expect_vector(b->state().force, 0, 4, 0);
    expect_vector(b->state().torque, 0, 0, 0);

    // Torque is offset x force: (0, 0, -1) x (0, 1, 0) = (1, 0, 0).
    b->addForceAtLocalPoint(f, &x); // world offset (0, 0, -1)
    expect_vector(b->state().torque, 1, 0, 0);
    b->addForceAtOffset(f, &x); // world offset (1, 0, 0)
    expect_vector(b->state().torque, 1, 0, 1);
    b->addLocalForceAtOffset(x, &x); // world force (0, 0, -1) at (1, 0, 0)
    expect_vector(b->state().torque, 1, 1, 1);
    b->addTorque(Vector3{1, 0, 0});
    b->addLocalTorque(Vector3{1, 0, 0}); // world (0, 0, -1)
    expect_vector(b->state().torque, 2, 1, 0);
    expect_vector(b->state().force, 0, 6, -1);
}

TEST_F(RigidBodyForces, ImpulsesChangeVelocityAndMomentumTogether) {
    RigidBody* b = body_at(sphere_definition(2.0f));
    Vector3 j = {0, 0, 1};
    Vector3 offset = {1, 0, 0};
    // Velocity changes by j / m = 1 / 2 and angular momentum by offset x j = (0, -1, 0), which the
    // inverse inertia 5 turns into an angular velocity of -5.
    b->applyImpulseAtOffset(j, &offset);
    expect_vector(b->state().velocity, 0, 0, 0.5f);
    expect_vector(b->state().angularMomentum, 0, -1, 0);
    expect_vector(b->state().angularVelocity, 0, -5, 0);

    b->applyImpulseAtLocalPoint(j, nullptr);
    expect_vector(b->state().velocity, 0, 0, 1.0f);
    expect_vector(b->state().angularMomentum, 0, -1, 0);

    RigidBody* t = turned_sphere();
    t->applyLocalImpulseAtLocalPoint(Vector3{1, 0, 0}, &offset); // world (0,0,-1) at (0,0,-1)
    expect_vector(t->state().velocity, 0, 0, -0.5f);
    expect_vector(t->state().angularMomentum, 0, 0, 0);
    t->applyImpulseAtLocalPoint(Vector3{0, 1, 0}, &offset); // at world (0, 0, -1)
    expect_vector(t->state().angularMomentum, 1, 0, 0);
    expect_vector(t->state().angularVelocity, 5, 0, 0);
}

TEST_F(RigidBodyForces, NoForceOrImpulseWakesASleeper) {
    RigidBody* b = body_at(sphere_definition(1.0f));
    b->sleep();
    Vector3 v = {1, 1, 1};
    b->addForceAtLocalPoint(v, &v);
    b->addForceAtOffset(v, &v);
    b->addLocalForceAtLocalPoint(v, &v);
    b->addLocalForceAtOffset(v, &v);
    b->addTorque(v);
    b->addLocalTorque(v);
    b->applyImpulseAtOffset(v, &v);
    b->applyImpulseAtLocalPoint(v, &v);
    b->applyLocalImpulseAtLocalPoint(v, &v);
    // The flag and the container both record the sleep, so both have to be unchanged.
    EXPECT_NE(b->flags & RB_ASLEEP, 0u);
    EXPECT_TRUE(is_child_of(b, phys_world->sleepingRoot));
}

TEST_F(RigidBodyForces, QueriesReadTheCurrentOrTheOtherState) {
    RigidBody* b = turned_sphere();
    b->state().velocity.set(1, 0, 0);
    b->state().angularVelocity.set(0, 1, 0);
    Vector3 x = {1, 0, 0};
    Vector3 out;
    b->localToWorld(&x, out);
    expect_vector(out, 0, 1, -1);
    // A null point stands for the body's origin, whereas a null vector further down gives zero.
    b->localToWorld(nullptr, out);
    expect_vector(out, 0, 1, 0);
    b->localToWorldVector(&x, out);
    expect_vector(out, 0, 0, -1);
    b->localToWorldVector(nullptr, out);
    expect_vector(out, 0, 0, 0);
    b->pointVelocity(&x, out); // (1,0,0) + (0,1,0) x (0,0,-1)
    expect_vector(out, 0, 0, 0);
    b->pointVelocity(nullptr, out);
    expect_vector(out, 1, 0, 0);
    EXPECT_NEAR(b->rotation().m[2][0], -1.0f, 1e-6f);

    b->otherState().position.set(5, 5, 5);
    b->otherState().velocity.setZero();
    b->otherState().angularVelocity.setZero();
    b->previousLocalToWorld(nullptr, out);
    expect_vector(out, 5, 5, 5);
    b->previousPointVelocity(&x, out);
    expect_vector(out, 0, 0, 0);

    // Zeroed first, so that the 5 can only come from the recomputation.
    b->state().worldInverseInertia.setZero();
    b->updateWorldInverseInertia();
    EXPECT_NEAR(b->state().worldInverseInertia.m[1][1], 5.0f, 1e-5f);
}

TEST_F(RigidBodyForces, TheAttachmentRootIsTheFirstBodyThatRidesOnNothing) {
    RigidBody* root = body_at(sphere_definition(1.0f));
    RigidBody* mid =
        phys_world->createAttachedBody(root, sphere_definition(1.0f), Vector3{}, nullptr);
    RigidBody* leaf =
        phys_world->createAttachedBody(mid, sphere_definition(1.0f), Vector3{}, nullptr);
    EXPECT_EQ(leaf->attachmentRoot(), root);
    EXPECT_EQ(mid->attachmentRoot(), root);
    EXPECT_EQ(root->attachmentRoot(), root);

    // Sleep spreads from the root down to the leaf; `wakeRoot` on the leaf climbs to the root, and
    // waking that wakes the leaf again.
    root->sleep();
    EXPECT_NE(leaf->flags & RB_ASLEEP, 0u);
    leaf->wakeRoot();
    EXPECT_EQ(root->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(leaf->flags & RB_ASLEEP, 0u);
    EXPECT_TRUE(is_child_of(root, phys_world->activeRoot));
}

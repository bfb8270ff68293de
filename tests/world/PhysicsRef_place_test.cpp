/*
 * Checks how PhysicsRef creates a physics instance with its body and how setMatrix places that
 * body. Bodies are made through PhysicsRef::create, the fixture's placedBody or phys_world, then
 * placed through the instance's handle, and the result is read from the body's two states, the
 * instance's pose or the owner's bound. The result of setMatrix, 1 for moved and 0 for left alone,
 * is checked along with the state it leaves.
 */
#include "physics/Attachment.h"
#include "resources/InstanceResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/PhysicsInstanceResource.h"
#include "tests/world/WorldBodyTest.h"
#include "world/PhysicsRef.h"

#include <cmath>

namespace {

using PhysicsRefPlace = WorldBodyTest;

Matrix3 turned_about_y(float angle) {
    Matrix3 m;
    m.setFromAxisAngle(0.0f, 1.0f, 0.0f, angle);
    return m;
}

// distanceSq sums squared differences, so 1e-10 stands for a distance of 1e-5, the same size as
// the position tolerance.
void expect_pose(const BodyState& s, const Vector3& p, const Matrix3& r) {
    EXPECT_NEAR(s.position.x, p.x, 1e-5f);
    EXPECT_NEAR(s.position.y, p.y, 1e-5f);
    EXPECT_NEAR(s.position.z, p.z, 1e-5f);
    EXPECT_LT(s.rotation.distanceSq(r), 1e-10f);
}

TEST_F(PhysicsRefPlace, CreateMakesTheBodyAndItsInstanceUnderTheOwnerAndUpdatesIt) {
    Matrix3 r = turned_about_y(0.5f);
    ResourceRef handle;
    ASSERT_EQ(PhysicsRef::create(handle, ref(owner), definition, {1, 2, 3}, &r, "wheel"), 1);
    Resource* instance = handle.getResource();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->type, UC_IPHYSICS);
    EXPECT_EQ(instance->parentRecord(), owner);
    auto& data = static_cast<PhysicsInstanceResource*>(instance)->data;
    auto* body = static_cast<RigidBody*>(data.body.target());
    ASSERT_NE(body, nullptr);
    // Body and instance refer to each other, and the body also knows the game object that owns it.
    EXPECT_EQ(body->boundsNode.target(), instance);
    EXPECT_EQ(body->owner.target(), owner);
    expect_pose(body->state(), {1, 2, 3}, r);
    // Its update is queued: it gives the render-ready pose, the body's x 10.
    EXPECT_NE(instance->flags & RIF_IN_UPDATE_QUEUE, 0u);
    // The pose is written by the queued update and not by create, so the queue has to run before
    // it is read.
    res_engine.processUpdates();
    EXPECT_FLOAT_EQ(data.pose.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(data.pose.m[3][1], 20.0f);
    EXPECT_FLOAT_EQ(data.pose.m[3][2], 30.0f);
    ResourceRef none;
    // Without a definition no body can be made: the result is 0 and the handle stays unbound.
    EXPECT_EQ(PhysicsRef::create(none, ref(owner), nullptr, {0, 0, 0}, nullptr, nullptr), 0);
    EXPECT_EQ(none.getResource(), nullptr);
}

// Each row places the body at its current pose plus a change: within the
// tolerances nothing moves, beyond them both states take the placement.
TEST_F(PhysicsRefPlace, OnlyAChangeBeyondTheTolerancesPlacesTheBody) {
    struct Row {
        Vector3 shift;
        float angle;
        int moved;
    };
    // Both limits apply to squared distances. A shift of 0.002 gives 4e-6 and moves the body. A
    // turn by a small angle a changes the matrix by about 2 * a * a, so 0.00005 gives 5e-9 and is
    // ignored while 0.001 gives 2e-6 and counts.
    const Row rows[] = {
        {{0, 0, 0}, 0.0f, 0},      {{0.0005f, 0, 0}, 0.0f, 0}, // 2.5e-7 squared
        {{0.002f, 0, 0}, 0.0f, 1}, {{0, 0, 0}, 0.00005f, 0},   // ~5e-9 summed
        {{0, 0, 0}, 0.001f, 1},    {{0, -3, 0}, 1.0f, 1},
    };
    // Each row gets a body of its own, so one placement can't shift the start of the next.
    for (const Row& row : rows) {
        Matrix3 start = turned_about_y(0.25f);
        RigidBody* body = nullptr;
        ResourceRef& handle = ref(placedBody({1, 1, 1}, start, &body));
        Vector3 p = {1 + row.shift.x, 1 + row.shift.y, 1 + row.shift.z};
        Matrix3 r = turned_about_y(0.25f + row.angle);
        // This has to be a copy, because setMatrix changes the state in place.
        BodyState before = body->state();
        EXPECT_EQ(PhysicsRef::setMatrix(handle, &p, &r), row.moved)
            << row.shift.x << " " << row.angle;
        if (row.moved == 0) {
            // Exact equality shows that an ignored placement doesn't even rewrite the state with
            // rounded values.
            EXPECT_EQ(body->state().position.x, before.position.x);
            EXPECT_EQ(body->state().rotation.distanceSq(before.rotation), 0.0f);
            continue;
        }
        expect_pose(body->state(), p, r);
        expect_pose(body->otherState(), p, r);
        // The inertia is saved, then rebuilt from the new rotation. A match means setMatrix had
        // already refreshed it; a stale one would still belong to the old rotation.
        Matrix3 inertia = body->state().worldInverseInertia;
        body->updateWorldInverseInertia();
        EXPECT_LT(inertia.distanceSq(body->state().worldInverseInertia), 1e-10f);
    }
}

TEST_F(PhysicsRefPlace, NullsPlaceAtTheOriginWithoutRotationAndHandlesWithoutABodyDoNothing) {
    RigidBody* body = nullptr;
    ResourceRef& handle = ref(placedBody({4, 5, 6}, turned_about_y(1.0f), &body));
    // The body starts away from the origin and turned, so the null placement is a real change and
    // gives 1.
    EXPECT_EQ(PhysicsRef::setMatrix(handle, nullptr, nullptr), 1);
    Matrix3 identity;
    identity.setIdentity();
    expect_pose(body->state(), {0, 0, 0}, identity);
    ResourceRef empty;
    EXPECT_EQ(PhysicsRef::setMatrix(empty, nullptr, nullptr), 0);
    // The owner is a game object, not a physics instance, so there is no body to place.
    EXPECT_EQ(PhysicsRef::setMatrix(ref(owner), nullptr, nullptr), 0);
    phys_world->destroyBody(body);
    // Here the instance is still bound but its body is gone, which also gives 0.
    EXPECT_EQ(PhysicsRef::setMatrix(handle, nullptr, nullptr), 0);
}

// The owner's bound follows the body to its new place.
TEST_F(PhysicsRefPlace, TheOwnersBoundFollowsThePlacedBody) {
    ResourceRef handle;
    ASSERT_EQ(PhysicsRef::create(handle, ref(owner), definition, {1, 1, 1}, nullptr, nullptr), 1);
    Vector3 far = {20, 0, 0};
    ASSERT_EQ(PhysicsRef::setMatrix(handle, &far, nullptr), 1);
    const Bound& bound = static_cast<InstanceResource*>(owner)->bound;
    // An infinite bound would say nothing about where the body is, so this is checked before the
    // centre.
    EXPECT_NE(bound.mode, BOUND_INF);
    EXPECT_NEAR(bound.center.x, 20.0f, 1e-4f);
    EXPECT_NEAR(bound.center.y, 0.0f, 1e-4f);
}

// The placement of an attached body moves its root so that the body ends
// there; the root's other attached bodies ride along.
TEST_F(PhysicsRefPlace, AnAttachedBodyIsPlacedThroughItsRoot) {
    Matrix3 identity;
    identity.setIdentity();
    RigidBody* root = nullptr;
    placedBody({0, 0, 0}, identity, &root);
    Matrix3 tilt = turned_about_y(0.5f);
    RigidBody* arm = phys_world->createAttachedBody(root, definition, {1, 0, 0}, &tilt);
    RigidBody* other = phys_world->createAttachedBody(root, definition, {0, 0, 2}, &identity);
    // The attachment is what sends the placement through the root.
    ASSERT_NE(arm->attachment, nullptr);
    ResourceRef parent;
    parent.bind(owner);
    ResourceRef& handle = ref(res_create_physics_instance(parent, 0, arm, nullptr));

    Vector3 p = {5, 1, -2};
    // The arm sits on the root turned by 0.5, so for the arm to end at 2.0 the root must turn to
    // 2.0 - 0.5 = 1.5.
    Matrix3 r = turned_about_y(2.0f);
    EXPECT_EQ(PhysicsRef::setMatrix(handle, &p, &r), 1);
    expect_pose(arm->state(), p, r);
    expect_pose(arm->otherState(), p, r);
    // The root turned by 1.5 and the other body keeps its place on it.
    Matrix3 rootRotation = turned_about_y(1.5f);
    EXPECT_LT(root->state().rotation.distanceSq(rootRotation), 1e-10f);
    Vector3 expected;
    // The other body's offset on the root, (0, 0, 2), is turned with the root and added to its new
    // position.
    expected.setRotated(rootRotation, {0, 0, 2});
    expected.add(root->state().position);
    expect_pose(other->state(), expected, rootRotation);
    // Placing it there again changes nothing.
    EXPECT_EQ(PhysicsRef::setMatrix(handle, &p, &r), 0);
}

} // namespace

#include "physics/phys_raycast.h"

#include "physics/CollisionShape.h"
#include "tests/physics/physics_scene.h"

#include <gtest/gtest.h>

namespace {

TEST(RaySphere, FractionOfTheNearPointFromTheEnd) {
    struct Row {
        float centreX;
        float expected;
    };
    // From the origin along x for 10 m, a unit sphere at x = centre.
    static const Row rows[] = {
        {5.0f, 0.4f},   // the near point at x = 4, 6 m before the end
        {9.5f, 0.0f},   // the end lies inside
        {12.0f, -1.0f}, // beyond the end
        {-2.0f, -1.0f}, // behind the start
        {0.5f, 0.85f},  // the start lies inside: its far side at x = 1.5
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(phys_ray_sphere({0, 0, 0}, {1, 0, 0}, 10.0f, {row.centreX, 0, 0}, 1.0f),
                    row.expected, 1e-6f)
            << row.centreX;
    }
    // Beside the segment by more than the radius.
    EXPECT_EQ(phys_ray_sphere({0, 0, 0}, {1, 0, 0}, 10.0f, {5, 1.5f, 0}, 1.0f), -1.0f);
}

using RayCast = PhysicsScene;

TEST_F(RayCast, AFloorIsHitFromItsFrontOnly) {
    GameInstanceResource* ground = floor(root);
    ground->data.owner.bind(root);
    float fraction = -1.0f;
    ASSERT_EQ(phys_world->rayCast({3, -2, -7}, {3, 8, -7}, rootRef, &fraction), 1);
    EXPECT_NEAR(fraction, 0.8f, 1e-6f);
    const RayHit& hit = phys_ray_hit;
    EXPECT_NEAR(hit.fraction, 0.8f, 1e-6f);
    EXPECT_NEAR(hit.point.x, 3.0f, 1e-5f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(hit.point.z, -7.0f, 1e-5f);
    EXPECT_EQ(hit.normal.y, 1.0f);
    EXPECT_EQ(hit.triangle, 1); // (3, -7) lies in the second triangle
    EXPECT_EQ(hit.resource.target(), root);
    EXPECT_EQ(hit.body.target(), nullptr);

    // Seen from behind, or ending on the plane, the floor is not there.
    EXPECT_EQ(phys_world->rayCast({3, 8, -7}, {3, -2, -7}, rootRef, &fraction), 0);
    EXPECT_EQ(phys_world->rayCast({3, -2, -7}, {3, 0, -7}, rootRef, &fraction), 0);
    EXPECT_EQ(phys_world->rayCast({3, -2, -7}, {3, 0, -7}, rootRef, nullptr), 0);
    // Outside the floor's edge.
    EXPECT_EQ(phys_world->rayCast({60, -2, 0}, {60, 8, 0}, rootRef, &fraction), 0);
}

TEST_F(RayCast, TheNearestOfStackedFloorsIsTheOneNearestTheEnd) {
    GameInstanceResource* lower = floor(root);
    GameInstanceResource* upper = gameNode(root, 0, scene_box({0, 5, 0}, {50, 0.01f, 50}));
    setTriangles(upper, {{-50, 5, -50}, {50, 5, -50}, {50, 5, 50}, {-50, 5, 50}},
                 {{{0, 3, 2}}, {{0, 2, 1}}});
    lower->data.owner.bind(lower);
    upper->data.owner.bind(upper);
    float fraction = 0.0f;
    ASSERT_EQ(phys_world->rayCast({1, -2, 1}, {1, 8, 1}, rootRef, &fraction), 1);
    EXPECT_NEAR(fraction, 0.3f, 1e-6f);
    EXPECT_EQ(phys_ray_hit.resource.target(), upper);
    EXPECT_NEAR(phys_ray_hit.point.y, 5.0f, 1e-5f);

    // Without an out pointer the walk stops at the first hit in tree order.
    EXPECT_EQ(phys_world->rayCast({1, -2, 1}, {1, 8, 1}, rootRef, nullptr), 1);
    EXPECT_EQ(phys_ray_hit.resource.target(), nullptr);
}

TEST_F(RayCast, ChildrenOutsideTheSegmentOrBehindTheNearestHitAreSkipped) {
    // A floor whose bound lies far from the ray is not visited although its
    // triangles would be crossed; the bound is the broad phase.
    GameInstanceResource* ground = gameNode(root, 0, scene_box({100, 0, 0}, {1, 1, 1}));
    setTriangles(ground, {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                 {{{0, 3, 2}}, {{0, 2, 1}}});
    float fraction = 0.0f;
    EXPECT_EQ(phys_world->rayCast({3, -2, -7}, {3, 8, -7}, rootRef, &fraction), 0);
    // A world-tree leaf's children are not visited.
    GameInstanceResource* leaf = gameNode(root, RIF_WORLDTREELEAF, scene_everything());
    floor(leaf);
    EXPECT_EQ(phys_world->rayCast({3, -2, -7}, {3, 8, -7}, rootRef, &fraction), 0);
    // An unresolved root answers nothing.
    ResourceRef empty;
    EXPECT_EQ(phys_world->rayCast({3, -2, -7}, {3, 8, -7}, empty, &fraction), 0);
}

TEST_F(RayCast, AMeshBodyIsHitInItsOwnAxes) {
    BodyDefinition* cube = phys_world->createDefinition(0.0f, SHAPE_MESH, 0, 0, 0, cubeMesh());
    RigidBody* body = phys_world->createBody(cube, {10, 0, 0}, nullptr);
    GameInstanceResource* owner = object(root, body);
    // The object's box must hold the ray for the walk to reach the body.
    owner->bound = scene_box({11, 1, 1}, {3, 3, 3});
    static_cast<InstanceResource*>(owner->firstChild())->bound = scene_box({11, 1, 1}, {2, 2, 2});

    float fraction = 0.0f;
    ASSERT_EQ(phys_world->rayCast({11, -1, 1}, {11, 5, 1}, rootRef, &fraction), 1);
    const RayHit& hit = phys_ray_hit;
    EXPECT_NEAR(fraction, 0.5f, 1e-6f);
    EXPECT_NEAR(hit.point.x, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-5f);
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit.body.target(), body);
    EXPECT_EQ(hit.resource.target(), owner);
    EXPECT_EQ(phys_world->rayCast({11, -1, 1}, {11, 5, 1}, rootRef, nullptr), 1);

    // RB_NORAYCAST makes it invisible.
    body->flags |= RB_NORAYCAST;
    EXPECT_EQ(phys_world->rayCast({11, -1, 1}, {11, 5, 1}, rootRef, &fraction), 0);
    body->flags &= ~RB_NORAYCAST;

    // A body destroyed after the cast leaves the record's link clear.
    phys_world->destroyBody(body);
    EXPECT_EQ(phys_ray_hit.body.target(), nullptr);
}

TEST_F(RayCast, ABoxBodyHasNoTrianglesToHit) {
    BodyDefinition* box = phys_world->createDefinition(1.0f, SHAPE_BOX, 1, 1, 1, nullptr);
    RigidBody* body = phys_world->createBody(box, {0, 1, 0}, nullptr);
    object(root, body);
    float fraction = 0.0f;
    EXPECT_EQ(phys_world->rayCast({0, -1, 0}, {0, 5, 0}, rootRef, &fraction), 0);
}

TEST(RayTriangle, ASegmentInThePlaneNeverHits) {
    static const Vector3 v[3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    static const uint32_t corners[3] = {0, 1, 2};
    Vector3 up = {0, 1, 0};
    EXPECT_NEAR(phys_ray_triangle(v, up, corners, {0.2f, -1, 0.2f}, {0.2f, 1, 0.2f}), 0.5f, 1e-6f);
    EXPECT_EQ(phys_ray_triangle(v, up, corners, {-1, 0.01f, 0.2f}, {1, 0.01f, 0.2f}), 0.0f);
    EXPECT_EQ(phys_ray_triangle(v, up, corners, {0.2f, 1, 0.2f}, {0.2f, -1, 0.2f}), 0.0f);
    EXPECT_EQ(phys_ray_triangle(v, up, corners, {0.9f, -1, 0.9f}, {0.9f, 1, 0.9f}), 0.0f);
}

} // namespace

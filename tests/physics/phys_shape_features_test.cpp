/*
 * Feeds hand-placed body states to the closest-feature query and compares its answer with plain
 * geometry; no body is created and no step is run. Shapes come from definitions, and track()
 * gathers distance, points and normal. The two feature pointers carry state between calls: null
 * means a fresh start, while features from an earlier call on the same pair let the query resume.
 */
#include "physics/phys_shape_features.h"

#include "physics_harness.h"
#include "tests/fixtures/convex_meshes.h"
#include "tests/fixtures/mesh_file_writer.h"
#include "tests/support/WorkFolder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using ShapeFeatures = PhysicsTest;

struct Answer {
    float distance;
    // Points are in their own body's axes, measured from its origin; the normal is in world axes
    // and points from B towards A.
    Vector3 pointA, pointB, normal;
};

BodyState state_at(float x, float y, float z) {
    BodyState s;
    s.clear();
    s.position.set(x, y, z);
    return s;
}

// A sphere takes its radius in a, a box its half extents in a, b and c; a hull or mesh passes
// zeros and gets its geometry from file.
CollisionShape& shape_of(float mass, int type, float a, float b, float c,
                         const char* file = nullptr) {
    return *phys_world->createDefinition(mass, type, a, b, c, file)->collisionShape();
}

Answer track(const BodyState& a, const BodyState& b, const CollisionShape& sa,
             const CollisionShape& sb, PolyFeature** fa, PolyFeature** fb) {
    // Zeroed first, so that fields the query leaves unwritten read as zero.
    Answer r{};
    r.distance = phys_closest_features(a, b, sa, sb, fa, fb, &r.pointA, &r.pointB, &r.normal);
    return r;
}

void expect_vector(const Vector3& v, double x, double y, double z, double tolerance = 1e-5) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST_F(ShapeFeatures, ASphereAgainstABoxUsesTheCoresWithoutTheSweptRadius) {
    CollisionShape& sphere = shape_of(1, SHAPE_SPHERE, 0.5f, 0, 0);
    CollisionShape& box = shape_of(1, SHAPE_BOX, 1, 1, 1);
    BodyState sa = state_at(3, 3, 0), sb = state_at(0, 0, 0);
    PolyFeature* fa = nullptr;
    PolyFeature* fb = nullptr;
    Answer r = track(sa, sb, sphere, box, &fa, &fb);
    // From the sphere's centre (3, 3, 0) to the box edge at (1, 1, 0) is sqrt(4 + 4); the radius
    // of 0.5 is not taken off.
    EXPECT_NEAR(r.distance, 2.828427, 1e-5);
    expect_vector(r.normal, std::sqrt(0.5), std::sqrt(0.5), 0);
    expect_vector(r.pointA, 0, 0, 0);
    expect_vector(r.pointB, 1, 1, 0);
    EXPECT_EQ(fa, &sphere.core.features[0]);

    // The features kept from the first call are already the closest pair, so one step confirms
    // them.
    Answer again = track(sa, sb, sphere, box, &fa, &fb);
    EXPECT_EQ(phys_feature_steps(), 1);
    EXPECT_EQ(again.distance, r.distance);
    Answer checked{};
    checked.distance = phys_check_features(sa, sb, sphere, box, &fa, &fb, &checked.pointA,
                                           &checked.pointB, &checked.normal);
    EXPECT_EQ(checked.distance, r.distance);
    expect_vector(checked.pointB, 1, 1, 0);
}

TEST_F(ShapeFeatures, StatesPlaceAndTurnTheCores) {
    CollisionShape& box = shape_of(1, SHAPE_BOX, 0.5f, 0.5f, 0.5f);
    CollisionShape& other = shape_of(1, SHAPE_BOX, 0.5f, 0.5f, 0.5f);
    PolyFeature* fa = nullptr;
    PolyFeature* fb = nullptr;
    Answer facing = track(state_at(2, 0, 0), state_at(0, 0, 0), box, other, &fa, &fb);
    EXPECT_NEAR(facing.distance, 1.0, 1e-6);
    expect_vector(facing.normal, 1, 0, 0);

    // B turned 45 degrees about z puts its corner edge nearest: a sphere core
    // at (3, 0, 0) is 3 - 0.5 sqrt(2) from it, and B's point is in B's axes.
    CollisionShape& sphere = shape_of(1, SHAPE_SPHERE, 0.25f, 0, 0);
    BodyState turned = state_at(0, 0, 0);
    turned.rotation.setFromAxisAngle(0, 0, 1, 3.14159265f / 4);
    // The old features belong to the pair of boxes, and the next query has a sphere as A.
    fa = nullptr;
    fb = nullptr;
    Answer r = track(state_at(3, 0, 0), turned, sphere, box, &fa, &fb);
    EXPECT_NEAR(r.distance, 3 - 0.5 * std::sqrt(2.0), 1e-5);
    expect_vector(r.normal, 1, 0, 0);
    // The nearest corner edge is at world (0.7071, 0, 0); turned back by 45 degrees that is (0.5,
    // -0.5, 0).
    expect_vector(r.pointB, 0.5, -0.5, 0);
}

TEST_F(ShapeFeatures, AHullCoreSitsAtItsBodyOriginAndAMeshHasNoCore) {
    WorkFolder folder;
    MeshFileWriter writer(3);
    MeshFileSection section;
    // The cube lies off centre, from 0 to 2, so that coreOffset is not zero and adding it by
    // mistake would show: the distance below would be 1 instead of 2.
    TriangleMesh cube = box_mesh({0, 0, 0}, {2, 2, 2});
    section.positions = cube.vertices;
    for (const MeshTriangle& face : cube.faces) {
        section.indices.insert(section.indices.end(),
                               {face.corners[0], face.corners[1], face.corners[2]});
    }
    writer.section(section);
    writer.end();
    ASSERT_TRUE(writer.save("cube.msh"));

    CollisionShape& sphere = shape_of(1, SHAPE_SPHERE, 0.5f, 0, 0);
    CollisionShape& hull = shape_of(1, SHAPE_HULL, 0, 0, 0, "cube.msh");
    ASSERT_EQ(hull.coreOffset.x, 1.0f);
    PolyFeature* fa = nullptr;
    PolyFeature* fb = nullptr;
    // The re-centred cube spans -1 to 1 about its body's position; coreOffset
    // is not added.
    Answer r = track(state_at(3, 0, 0), state_at(0, 0, 0), sphere, hull, &fa, &fb);
    EXPECT_NEAR(r.distance, 2.0, 1e-5);
    expect_vector(r.pointB, 1, 0, 0);

    CollisionShape& mesh = shape_of(1, SHAPE_MESH, 0, 0, 0, "cube.msh");
    fa = nullptr;
    fb = nullptr;
    // With no core on B the query answers the far value exactly and leaves fb null.
    EXPECT_EQ(track(state_at(3, 0, 0), state_at(0, 0, 0), sphere, mesh, &fa, &fb).distance,
              PHYS_FEATURES_FAR);
    EXPECT_EQ(fb, nullptr);
}

TEST_F(ShapeFeatures, ACapsuleCoreAboveABoxFace) {
    CollisionShape& capsule = shape_of(1, SHAPE_CAPSULE_X, 0.5f, 0.25f, 0);
    CollisionShape& box = shape_of(1, SHAPE_BOX, 1, 1, 1);
    PolyFeature* fa = nullptr;
    PolyFeature* fb = nullptr;
    Answer r = track(state_at(0.25f, 3, 0.25f), state_at(0, 0, 0), capsule, box, &fa, &fb);
    EXPECT_NEAR(r.distance, 2.0, 1e-5);
    expect_vector(r.normal, 0, 1, 0);
    // The capsule's axis runs parallel to the face, so many point pairs are equally near; y alone
    // is determined.
    EXPECT_NEAR(r.pointB.y, 1.0, 1e-5);
    EXPECT_NEAR(r.pointA.y, 0.0, 1e-5);
}

#include "physics/phys_core_penetration.h"

#include "physics/phys_shape_features.h"
#include "platform/Matrix3.h"
#include "tests/physics/physics_harness.h"

#include <cmath>
#include <gtest/gtest.h>

// Two boxes of half extents 0.5 pressed into each other: the depth and
// direction of the least overlap, whatever feature pair the closest-feature
// walk ends on.

namespace {

using CorePenetration = PhysicsTest;

BodyState placed(float x, float y, float z, float angleY = 0.0f) {
    BodyState s;
    s.clear();
    s.position.set(x, y, z);
    s.rotation.setFromAxisAngle(0.0f, 1.0f, 0.0f, angleY);
    return s;
}

TEST_F(CorePenetration, OverlappingBoxesReadTheirLeastOverlap) {
    struct Row {
        const char* what;
        BodyState upper; // A
        float depth;
        Vector3 normal; // from the lower box B towards A
    };
    const Row rows[] = {
        // Corners of the upper box lie exactly on the lower box's side planes:
        // the walk alone answers a side face at height 0.
        {"exactly one over the other, 1 mm deep", placed(0, 0.999f, 0), 0.001f, {0, 1, 0}},
        {"one over the other, 5 cm deep", placed(0, 0.95f, 0), 0.05f, {0, 1, 0}},
        {"turned on the lower box, 2 cm deep", placed(0.1f, 0.98f, 0.2f, 0.6f), 0.02f, {0, 1, 0}},
        {"beside it, 3 cm deep", placed(0.97f, 0.2f, 0.0f), 0.03f, {1, 0, 0}},
    };
    BodyDefinition* d = phys_world->createDefinition(1.0f, SHAPE_BOX, 0.5f, 0.5f, 0.5f, nullptr);
    const CollisionShape& box = *d->collisionShape();
    BodyState lower = placed(0, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PolyFeature* fa = nullptr;
        PolyFeature* fb = nullptr;
        Vector3 pa, pb, n;
        float walked = phys_closest_features(row.upper, lower, box, box, &fa, &fb, &pa, &pb, &n);
        float d2 = phys_core_penetration(row.upper, box.core, lower, box.core, walked, n, pa, pb);
        EXPECT_NEAR(d2, -row.depth, 1e-4f);
        expect_vector_near(n, row.normal.x, row.normal.y, row.normal.z, 1e-4f);
        // A's point lies on A's deepest face, B's point the depth beyond it.
        Vector3 wa, wb;
        wa.setRotated(row.upper.rotation, pa);
        wa.add(row.upper.position);
        wb.setRotated(lower.rotation, pb);
        wb.add(lower.position);
        float apart = (wa.x - wb.x) * n.x + (wa.y - wb.y) * n.y + (wa.z - wb.z) * n.z;
        EXPECT_NEAR(apart, -row.depth, 1e-4f);
    }
}

TEST_F(CorePenetration, ASeparationTheCoresShowStandsAsItIs) {
    BodyDefinition* d = phys_world->createDefinition(1.0f, SHAPE_BOX, 0.5f, 0.5f, 0.5f, nullptr);
    const CollisionShape& box = *d->collisionShape();
    struct Row {
        const char* what;
        BodyState upper;
    };
    const Row rows[] = {
        {"resting 2 cm above", placed(0, 1.02f, 0)},
        {"turned, 5 cm above", placed(0.3f, 1.05f, 0.1f, 0.7f)},
        {"apart sideways", placed(1.5f, 0.4f, 0.2f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BodyState lower = placed(0, 0, 0);
        PolyFeature* fa = nullptr;
        PolyFeature* fb = nullptr;
        Vector3 pa, pb, n;
        float walked = phys_closest_features(row.upper, lower, box, box, &fa, &fb, &pa, &pb, &n);
        ASSERT_GT(walked, 0.0f);
        Vector3 n2 = n, pa2 = pa, pb2 = pb;
        EXPECT_EQ(phys_core_penetration(row.upper, box.core, lower, box.core, walked, n2, pa2, pb2),
                  walked);
        expect_vector_near(n2, n.x, n.y, n.z, 0.0f);
        expect_vector_near(pa2, pa.x, pa.y, pa.z, 0.0f);
    }
}

// A vertex sunk below a face near an edge can read as a separation from that
// edge; the cores, projected on that answer's normal, do not show it, and the
// overlap is found.
TEST_F(CorePenetration, ASunkenVertexThatReadsAsApartIsFoundOverlapping) {
    BodyDefinition* d = phys_world->createDefinition(1.0f, SHAPE_BOX, 0.5f, 0.5f, 0.5f, nullptr);
    const CollisionShape& box = *d->collisionShape();
    BodyState upper = placed(0, 0.9f, 0);
    BodyState lower = placed(0, 0, 0);
    // The answer the verification of a cached vertex-edge pair gives.
    Vector3 pa = {-0.5f, -0.5f, -0.5f};
    Vector3 pb = {-0.5f, 0.5f, -0.5f};
    Vector3 n = {0.0f, -1.0f, 0.0f};
    float d2 = phys_core_penetration(upper, box.core, lower, box.core, 0.1f, n, pa, pb);
    EXPECT_NEAR(d2, -0.1f, 1e-4f);
    expect_vector_near(n, 0.0f, 1.0f, 0.0f, 1e-5f);
}

} // namespace

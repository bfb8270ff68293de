#include "physics/phys_triangle_depth.h"

#include "physics/TriangleCacheEntry.h"
#include "physics/phys_shape_features.h"
#include "platform/Matrix3.h"
#include "resources/GameInstanceData.h"
#include "tests/physics/physics_harness.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// A box pressed into two triangles that share an edge: whichever feature pair
// the closest-feature walk ends on, the pair's depth is what the box presses
// into the triangle's plane, along its normal.

namespace {

using TriangleDepth = PhysicsTest;

// Two triangles over the square of corners (-50, 0, -50) to (50, 0, 50),
// sharing the diagonal from corner 0 to corner 2, turned by tilt about z.
struct TwoTriangles {
    explicit TwoTriangles(float tilt) {
        Matrix3 turn;
        turn.setFromAxisAngle(0.0f, 0.0f, 1.0f, tilt);
        const Vector3 square[4] = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
        for (const Vector3& p : square) {
            Vector3 q;
            q.setRotated(turn, p);
            points.push_back(q);
        }
        normal.setRotated(turn, Vector3{0.0f, 1.0f, 0.0f});
        const uint32_t corners[2][3] = {{0, 3, 2}, {0, 2, 1}};
        for (int t = 0; t < 2; ++t) {
            InstanceTriangle& triangle = triangles[t];
            triangle.surface = 0;
            for (int k = 0; k < 3; ++k) {
                triangle.corners[k] = corners[t][k];
            }
            triangle.normal = normal;
            triangle.cacheEntry = nullptr;
            entries[t].build(&triangle, points.data());
        }
    }
    std::vector<Vector3> points;
    Vector3 normal;
    InstanceTriangle triangles[2];
    TriangleCacheEntry entries[2];
};

struct Reading {
    float depth;
    bool edgeCrossesFace; // the walk ended on a triangle edge and a box face
    Vector3 normal;
};

// The query of the box at state against triangle t, as the collision code
// asks it.
Reading read(const BodyState& box, const CollisionShape& shape, const TwoTriangles& floor, int t) {
    BodyState place;
    place.clear();
    const CollisionShape& triangle = floor.entries[t].shape;
    PolyFeature* fa = nullptr;
    PolyFeature* fb = nullptr;
    Vector3 pa, pb, n;
    float d = phys_closest_features(box, place, shape, triangle, &fa, &fb, &pa, &pb, &n);
    Reading r;
    r.edgeCrossesFace =
        fa != nullptr && fb != nullptr && fa->type == POLY_FACE && fb->type == POLY_EDGE;
    r.depth = phys_triangle_edge_depth(d, box, shape, place, triangle, fa, &fb, &pa, &pb, &n);
    r.normal = n;
    // The points stand apart by at least the depth, along the normal.
    Vector3 wa;
    wa.setRotated(box.rotation, pa);
    wa.add(box.position);
    Vector3 apart = {wa.x - pb.x, wa.y - pb.y, wa.z - pb.z};
    EXPECT_GE(apart.x * n.x + apart.y * n.y + apart.z * n.z, r.depth - 1e-4f);
    return r;
}

TEST_F(TriangleDepth, ATriangleEdgeCrossingABoxFaceReadsAsTheBoxsDepthBelowThePlane) {
    struct Row {
        const char* what;
        float tilt;  // of the two triangles, about z
        float x, z;  // box centre over the plane
        float turnY; // of the box about the triangles' normal
        float roll;  // of the box about x, lowering one side
        float depth; // of the box's lowest point below the plane
    };
    static const Row rows[] = {
        {"a box flat on the floor's shared edge", 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, -0.01f},
        {"the same box turned across the edge", 0.0f, 0.2f, -0.1f, 0.4f, 0.0f, -0.01f},
        {"a box flat on a ramp's shared edge", 0.35f, 0.3f, 0.0f, 0.0f, 0.0f, -0.01f},
        {"a box corner dipping over the edge", 0.0f, 0.3f, 0.0f, 0.5f, 0.1f, -0.03f},
    };
    BodyDefinition* d = phys_world->createDefinition(1.0f, SHAPE_BOX, 0.5f, 0.5f, 0.5f, nullptr);
    const CollisionShape& shape = *d->collisionShape();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TwoTriangles floor(row.tilt);
        Matrix3 tilt, turn, roll, both, pose;
        tilt.setFromAxisAngle(0.0f, 0.0f, 1.0f, row.tilt);
        turn.setFromAxisAngle(0.0f, 1.0f, 0.0f, row.turnY);
        roll.setFromAxisAngle(1.0f, 0.0f, 0.0f, row.roll);
        both.setProduct(turn, roll);
        pose.setProduct(tilt, both);
        // Lift the box so that its lowest corner lies row.depth below the plane.
        float lowest = 0.0f;
        for (int i = 0; i < shape.core.vertexCount; ++i) {
            Vector3 w;
            w.setRotated(both, shape.core.vertices[i]);
            lowest = std::fmin(lowest, w.y);
        }
        Vector3 local = {row.x, row.depth - lowest, row.z};
        BodyState box;
        box.clear();
        box.rotation = pose;
        box.position.setRotated(tilt, local);
        bool crossed = false;
        for (int t = 0; t < 2; ++t) {
            Reading r = read(box, shape, floor, t);
            crossed = crossed || r.edgeCrossesFace;
            EXPECT_NEAR(r.depth, row.depth, 2e-4f);
            expect_vector_near(r.normal, floor.normal.x, floor.normal.y, floor.normal.z, 1e-4f);
        }
        // The case the rule is for did arise: for one of the two triangles
        // the walk ended on its edge crossing a face of the box.
        EXPECT_TRUE(crossed);
    }
}

// A query that ends on a triangle's back face while the box stands in front
// of the plane (a tumbling box pressed into the floor) reads as the box's
// depth below the front face, and its feature becomes the front face; a box
// whose origin lies behind the plane keeps the back face and its distance.
TEST_F(TriangleDepth, TheBackFaceOfABoxInFrontReadsAsItsDepthBelowTheFrontFace) {
    struct Row {
        const char* what;
        float height; // of the box's centre above the plane
        float depth;  // expected reading
        bool front;   // the feature becomes the front face
    };
    static const Row rows[] = {
        {"pressed 4 cm into the floor", 0.46f, -0.04f, true},
        {"its centre behind the plane", -0.2f, -0.954f, false},
    };
    BodyDefinition* d = phys_world->createDefinition(1.0f, SHAPE_BOX, 0.5f, 0.5f, 0.5f, nullptr);
    const CollisionShape& shape = *d->collisionShape();
    TwoTriangles floor(0.0f);
    const CollisionShape& triangle = floor.entries[0].shape;
    ASSERT_EQ(triangle.core.featureCount, PHYS_TRIANGLE_FEATURES);
    PolyFeature* back = &triangle.core.features[PHYS_TRIANGLE_FEATURES - 1];
    ASSERT_EQ(back->type, POLY_FACE);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BodyState box;
        box.clear();
        box.position = {-10.0f, row.height, 10.0f};
        BodyState place;
        place.clear();
        PolyFeature* fa = &shape.core.features[0];
        PolyFeature* fb = back;
        Vector3 pa = {}, pb = {}, n = {0.0f, -1.0f, 0.0f};
        float depth =
            phys_triangle_edge_depth(-0.954f, box, shape, place, triangle, fa, &fb, &pa, &pb, &n);
        EXPECT_NEAR(depth, row.depth, 1e-4f);
        EXPECT_EQ(fb == &triangle.core.features[0], row.front);
        EXPECT_EQ(fb == back, !row.front);
        EXPECT_NEAR(n.y, row.front ? 1.0f : -1.0f, 1e-5f);
    }
}

} // namespace

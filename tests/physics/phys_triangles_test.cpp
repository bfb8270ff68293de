/*
 * Checks the triangle routines of the collision code on geometry small enough to work out by hand.
 * The routines take all they need as arguments, so no physics world is set up and the tests share
 * no state. The segment and sphere tests use one right triangle in the plane y = 0 with legs of 4
 * along x and z.
 */
#include "physics/phys_triangles.h"

#include "resources/GameInstanceData.h"

#include <gtest/gtest.h>

namespace {

// The triangle (0,0,0), (0,0,4), (4,0,0) facing up, as a static list.
struct UpTriangle {
    Vector3 points[3] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}};
    // The corner order winds to agree with the stored normal: (0,0,4) x (4,0,0) = (0,16,0), which
    // points up.
    InstanceTriangle triangle = {7, {0, 1, 2}, {0, 1, 0}, nullptr};
};

TEST(SegmentTriangle, OnlySegmentsFromBehindToTheFrontCross) {
    struct Row {
        const char* what;
        Vector3 a;
        Vector3 b;
        float t; // 0: no crossing
    };
    // The row entering in the plane rises only 0.025 over a run of 4. It meets y = 0 at 0.01 /
    // 0.025 = 0.4, yet 0.25 is expected: there x = -1 + 4 * 0.25 = 0, where it passes the
    // triangle's edge.
    static const Row rows[] = {
        {"up through the middle", {1, -1, 1}, {1, 3, 1}, 0.25f},
        {"down through the middle", {1, 3, 1}, {1, -1, 1}, 0.0f},
        {"ending on the plane", {1, -1, 1}, {1, 0, 1}, 0.0f},
        {"starting on the plane", {1, 0, 1}, {1, 2, 1}, 0.0f}, // crossing at its start
        {"beside the triangle", {3, -1, 3}, {3, 1, 3}, 0.0f},
        {"through an edge", {2, -1, 2}, {2, 1, 2}, 0.5f},
        {"in the plane, entering", {-1, -0.01f, 1}, {3, 0.015f, 1}, 0.25f},
        {"in the plane, outside", {-3, -0.01f, -1}, {-1, 0.015f, -1}, 0.0f},
    };
    UpTriangle up;
    for (const Row& row : rows) {
        Vector3 hit = {};
        EXPECT_NEAR(phys_segment_triangle(up.points, up.triangle, row.a, row.b, &hit), row.t, 1e-6f)
            << row.what;
    }
    Vector3 hit = {};
    phys_segment_triangle(up.points, up.triangle, {1, -1, 1}, {1, 3, 1}, &hit);
    EXPECT_NEAR(hit.x, 1.0f, 1e-6f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-6f);
    EXPECT_NEAR(hit.z, 1.0f, 1e-6f);
}

TEST(SegmentTriangle, ATriangleWithoutAreaIsNeverHit) {
    Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    InstanceTriangle flat = {0, {0, 1, 2}, {0, 1, 0}, nullptr};
    EXPECT_EQ(phys_segment_triangle(points, flat, {1, -1, 0}, {1, 1, 0}, nullptr), 0.0f);
    // This segment runs almost along the plane, so the in-plane case must turn down a zero area
    // too.
    EXPECT_EQ(phys_segment_triangle(points, flat, {-1, -0.01f, 0}, {3, 0.01f, 0}, nullptr), 0.0f);
}

TEST(ProjectionAxes, TheNormalsDominantAxisIsDropped) {
    struct Row {
        Vector3 n;
        int first;
        int second;
    };
    // The sign of the normal plays no part, and a tie of y and z drops y.
    static const Row rows[] = {
        {{1, 0, 0}, 1, 2},       {{0, -1, 0}, 0, 2},
        {{0, 0, 1}, 0, 1},       {{0.6f, 0.6f, 0}, 0, 2}, // a tie of x and y keeps y's axes
        {{0.6f, 0, 0.6f}, 1, 2},                          // a tie of x and z keeps x's
        {{0, 0.6f, 0.6f}, 0, 2},
    };
    for (const Row& row : rows) {
        int first = -1;
        int second = -1;
        phys_projection_axes(row.n, &first, &second);
        EXPECT_EQ(first, row.first) << row.n.x << " " << row.n.y << " " << row.n.z;
        EXPECT_EQ(second, row.second) << row.n.x << " " << row.n.y << " " << row.n.z;
    }
}

TEST(SphereNearTriangle, OnlyCertainMissesAreRejected) {
    struct Row {
        const char* what;
        Vector3 centre;
        bool near;
    };
    // The centre at (-0.45, 0, -0.45) is 0.64 from the corner but only 0.45 outside either edge
    // line, less than r, so it is kept. At -1 an edge line alone rules it out.
    static const Row rows[] = {
        {"exactly r above the plane", {1, 0.5f, 1}, true},
        {"exactly r below the plane", {1, -0.5f, 1}, true},
        {"beyond r above", {1, 0.51f, 1}, false},
        {"beyond the hypotenuse", {3.5f, 0, 3.5f}, false},
        {"beyond the x = 0 edge", {-0.6f, 0, 2}, false},
        {"within r of the x = 0 edge", {-0.4f, 0, 2}, true},
        {"beyond the corner at the origin", {-0.45f, 0, -0.45f}, true}, // conservative
        {"far beyond the corner at the origin", {-1, 0, -1}, false},
    };
    UpTriangle up;
    TriangleEdges edges;
    edges.build(up.points, up.triangle);
    for (const Row& row : rows) {
        EXPECT_EQ(phys_sphere_near_triangle(row.centre, 0.5f, edges), row.near) << row.what;
    }
}

} // namespace

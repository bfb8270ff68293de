#include "platform/TrackedPtr.h"
#include "resources/ResourceServices.h"
#include "resources/res_pick.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The stand-in mesh shape: its triangles by index; a body that is not the
// mesh body has no mesh shape.
std::vector<ResourceMeshTriangle> shape_triangles;
TrackedTarget mesh_body;

int mesh_triangle(TrackedTarget* body, int index, ResourceMeshTriangle* out) {
    if (body != &mesh_body || index >= static_cast<int>(shape_triangles.size())) {
        return 0;
    }
    *out = shape_triangles[static_cast<std::size_t>(index)];
    return 1;
}

ResourceMeshTriangle triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 normal) {
    ResourceMeshTriangle t;
    t.corners[0] = a;
    t.corners[1] = b;
    t.corners[2] = c;
    t.normal = normal;
    const float uv[3][2] = {{0.1f, 0.2f}, {0.9f, 0.2f}, {0.1f, 0.8f}};
    for (int k = 0; k < 3; ++k) {
        t.uv[k][0] = uv[k][0];
        t.uv[k][1] = uv[k][1];
    }
    return t;
}

class ResTriangleUv : public testing::Test {
protected:
    void SetUp() override {
        res_services.bodyMeshTriangle = mesh_triangle;
        shape_triangles = {
            // Facing z, y and x: each projects onto the other two axes.
            triangle({0, 0, 5}, {2, 0, 5}, {0, 2, 5}, {0, 0, 1}),
            triangle({0, 5, 0}, {0, 5, 2}, {2, 5, 0}, {0, -1, 0}),
            triangle({3, 0, 0}, {3, 2, 0}, {3, 0, 2}, {1, 0, 0}),
            // Tilted: its normal leans mostly along x.
            triangle({0, 0, 0}, {0, 2, 0}, {1, 0, 2}, {0.894f, 0, -0.447f}),
            // Without area: collinear corners, and a point of a triangle
            // whose plane the projection sees edge on.
            triangle({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 0, 1}),
            triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}),
            // So small that its weights overflow.
            triangle({0, 0, 0}, {1e-20f, 0, 0}, {0, 1e-20f, 0}, {0, 0, 1}),
        };
    }
    void TearDown() override {
        res_services = ResourceServices{};
        shape_triangles.clear();
    }
};

TEST_F(ResTriangleUv, TheCornersAndTheMiddleGiveTheirTextureCoordinates) {
    static const struct {
        int index;
        Vector3 point;
        float u;
        float v;
    } rows[] = {
        {0, {2, 0, 5}, 0.9f, 0.2f}, // the second corner
        {0, {0, 2, 5}, 0.1f, 0.8f}, // the third
        {0, {1, 1, 5}, 0.5f, 0.5f}, // the middle of the long edge
        {1, {0, 5, 2}, 0.9f, 0.2f}, // facing y
        {2, {3, 2, 0}, 0.9f, 0.2f}, // facing x
        {3, {0, 2, 0}, 0.9f, 0.2f}, // tilted, projected along x
        {3, {1, 0, 2}, 0.1f, 0.8f},
        {0, {2, 0, 9}, 0.9f, 0.2f}, // off the plane: the dropped axis is not read
    };
    for (const auto& row : rows) {
        float u = -1.0f;
        float v = -1.0f;
        EXPECT_EQ(res_triangle_uv(&mesh_body, row.index, row.point, &u, &v), 1) << row.index;
        EXPECT_NEAR(u, row.u, 1e-5f) << row.index;
        EXPECT_NEAR(v, row.v, 1e-5f) << row.index;
    }
}

// A triangle without area in its projection plane has d = 0: NaN would reach
// paint and decals, so nothing is written.
TEST_F(ResTriangleUv, NoMeshTriangleOrNoAreaWritesNothing) {
    TrackedTarget other;
    static const struct {
        bool meshBody;
        int index;
        Vector3 point;
    } rows[] = {
        {false, 0, {1, 1, 5}},                              // not a mesh shape
        {true, -1, {1, 1, 5}},        {true, 7, {1, 1, 5}}, // out of range
        {true, 4, {1, 1, 0}},                               // collinear
        {true, 5, {0, 0.5f, 0.5f}},                         // seen edge on
        {true, 6, {1e30f, 1e30f, 0}},                       // weights beyond any float
    };
    for (const auto& row : rows) {
        float u = -1.0f;
        float v = -1.0f;
        EXPECT_EQ(res_triangle_uv(row.meshBody ? &mesh_body : &other, row.index, row.point, &u, &v),
                  0)
            << row.index;
        EXPECT_EQ(u, -1.0f) << row.index;
        EXPECT_EQ(v, -1.0f) << row.index;
    }
    float u = -1.0f;
    EXPECT_EQ(res_triangle_uv(nullptr, 0, {0, 0, 0}, &u, &u), 0);
    EXPECT_EQ(u, -1.0f);
}

} // namespace

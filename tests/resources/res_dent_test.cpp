#include "platform/Matrix3.h"
#include "resources/res_dent.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// An impact at (1, 2, 3) m of size 0.2 (a cube of edge 1 m, 10 in render
// units from (5, 15, 25)) pushing along +z, built for a render mesh.
DentParams mesh_dent() {
    DentParams params;
    EXPECT_EQ(res_dent_params({1, 2, 3}, 0.2f, {0, 0, 1}, 1, &params, 10.0f), 1);
    return params;
}

TEST(ResDent, TheParametersSpanACubeAroundTheImpactInScaledUnits) {
    DentParams params = mesh_dent();
    EXPECT_NEAR(params.minimum.x, 5.0f, 1e-5f);
    EXPECT_NEAR(params.minimum.y, 15.0f, 1e-5f);
    EXPECT_NEAR(params.minimum.z, 25.0f, 1e-5f);
    EXPECT_NEAR(params.maximum.z, 35.0f, 1e-5f);
    EXPECT_NEAR(params.extent.x, 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(params.displacement.z, -10.0f);
    EXPECT_EQ(params.mode, 1);
}

TEST(ResDent, VerticesMoveByTheirWeightAndKeepAUsableNormal) {
    const DentParams params = mesh_dent();
    static const struct {
        const char* what;
        Vector3 position;
        Vector3 normal;
        int result;
        Vector3 moved; // expected position
    } rows[] = {
        // Weight 1 at the impact point: the full displacement.
        {"impact", {10, 20, 30}, {0, 0, 1}, 1, {10, 20, 20}},
        // A corner of the cube is on the box but outside the sphere.
        {"corner", {5, 15, 25}, {0, 0, 1}, 1, {5, 15, 25}},
        {"outside", {10, 20, 36}, {0, 0, 1}, 0, {10, 20, 36}},
        // Half way to a face: (1 - 0.5)^2 of the displacement.
        {"half way", {10, 20, 32.5f}, {0, 0, 1}, 1, {10, 20, 30}},
    };
    for (const auto& row : rows) {
        Vector3 p = row.position;
        Vector3 n = row.normal;
        EXPECT_EQ(res_dent_vertex(&p, &n, params), row.result) << row.what;
        EXPECT_NEAR(p.x, row.moved.x, 1e-4f) << row.what;
        EXPECT_NEAR(p.y, row.moved.y, 1e-4f) << row.what;
        EXPECT_NEAR(p.z, row.moved.z, 1e-4f) << row.what;
        if (row.result == 0) {
            EXPECT_EQ(n.z, 1.0f) << row.what;
        }
    }
    // An undisturbed normal comes back in its own direction, whatever axis
    // it lies along; one along -x (its reference axis then is y) stays non-zero.
    static const Vector3 normals[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (const Vector3& normal : normals) {
        Vector3 p = {5, 15, 25}; // the corner: nothing near it moves
        Vector3 n = normal;
        ASSERT_EQ(res_dent_vertex(&p, &n, params), 1);
        EXPECT_NEAR(n.x, normal.x, 1e-5f);
        EXPECT_NEAR(n.y, normal.y, 1e-5f);
        EXPECT_NEAR(n.z, normal.z, 1e-5f);
    }
    Vector3 p = {12, 20, 30}; // off the centre, so the tangents move apart
    Vector3 n = {-1, 0, 0};
    ASSERT_EQ(res_dent_vertex(&p, &n, params), 1);
    EXPECT_GT(n.length(), 0.5f);
    EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    EXPECT_LT(n.x, 0.0f);
}

TEST(ResDent, APointGivesItsStrengthAndBendsItsFrame) {
    // The corner of the cube of edge 1 m around (0, 0, 0): t all 0.
    Vector3 corner = {-0.5f, -0.5f, -0.5f};
    EXPECT_NEAR(res_dent_point(&corner, nullptr, {0, 0, 0}, 0.2f, {1, 0, 0}, 1),
                1.0f - std::sqrt(0.75f), 1e-4f);
    EXPECT_FLOAT_EQ(corner.x, -0.5f);
    EXPECT_FLOAT_EQ(corner.y, -0.5f);

    Matrix3 frame;
    frame.setIdentity();
    Vector3 centre = {0, 0, 0};
    EXPECT_FLOAT_EQ(res_dent_point(&centre, &frame, {0, 0, 0}, 0.2f, {0, 0, 1}, 1), 1.0f);
    EXPECT_NEAR(centre.z, -1.0f, 1e-6f);
    // Column 0 took its probe's displacement, (1, 0, -w), and keeps that
    // direction; the frame stays orthonormal and right-handed.
    Vector3 c0;
    Vector3 c1;
    Vector3 c2;
    frame.getColumn(0, c0);
    frame.getColumn(1, c1);
    frame.getColumn(2, c2);
    EXPECT_LT(c0.z, -0.5f);
    EXPECT_NEAR(c0.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(c1.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(c0.x * c1.x + c0.y * c1.y + c0.z * c1.z, 0.0f, 1e-5f);
    Vector3 cross;
    cross.setCross(c0, c1);
    EXPECT_NEAR(cross.x - c2.x, 0.0f, 1e-5f);
    EXPECT_NEAR(cross.z - c2.z, 0.0f, 1e-5f);

    Vector3 outside = {0.6f, 0, 0};
    Matrix3 kept;
    kept.setIdentity();
    EXPECT_EQ(res_dent_point(&outside, &kept, {0, 0, 0}, 0.2f, {0, 0, 1}, 1), 0.0f);
    EXPECT_FLOAT_EQ(outside.x, 0.6f);
    EXPECT_FLOAT_EQ(kept.m[2][0], 0.0f);
}

// A cube without volume would give 0 / 0 box coordinates at the impact point,
// and NaN fails every comparison of an inside test written the other way.
TEST(ResDent, ADentWithoutVolumeOrWithNaNsDentsNothing) {
    static const struct {
        float size;
        Vector3 impact;
    } rows[] = {{0.0f, {1, 2, 3}}, {-0.0f, {1, 2, 3}}, {kNaN, {1, 2, 3}},
                {kInf, {1, 2, 3}}, {-kInf, {1, 2, 3}}, {0.2f, {kNaN, 2, 3}}};
    for (const auto& row : rows) {
        DentParams params;
        res_dent_params(row.impact, row.size, {0, 0, 1}, 1, &params, 10.0f);
        Vector3 p = {10, 20, 30};
        Vector3 n = {0, 0, 1};
        EXPECT_EQ(res_dent_vertex(&p, &n, params), 0) << row.size;
        EXPECT_EQ(p.z, 30.0f);
        EXPECT_EQ(n.z, 1.0f);

        Vector3 point = {1, 2, 3};
        Matrix3 frame;
        frame.setIdentity();
        EXPECT_EQ(res_dent_point(&point, &frame, row.impact, row.size, {0, 0, 1}, 1), 0.0f)
            << row.size;
        EXPECT_EQ(point.z, 3.0f);
        EXPECT_EQ(frame.m[0][0], 1.0f);
    }
    DentParams params;
    EXPECT_EQ(res_dent_params({1, 2, 3}, 0.0f, {0, 0, 1}, 1, &params, 10.0f), 0);
    EXPECT_EQ(res_dent_params({1, 2, 3}, kNaN, {0, 0, 1}, 1, &params, 10.0f), 0);
}

} // namespace

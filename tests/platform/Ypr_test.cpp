/*
 * Tests yaw, pitch and roll built from a direction or from a matrix. Forward is -z: matrix_of
 * turns the angles into a matrix, and rotating (0, 0, -1) by it must give the direction back.
 * Matrices are compared instead of angles where different angles can mean the same orientation.
 */
#include "platform/Ypr.h"

#include "tests/fixtures/math_expect.h"
#include "tests/fixtures/math_random.h"

#include <gtest/gtest.h>

namespace {

constexpr float kPi = MathRandom::kPi;

Matrix3 matrix_of(const Ypr& ypr) {
    Matrix3 m{};
    m.setFromYpr(ypr);
    return m;
}

} // namespace

TEST(Ypr, DirectionOfAYawTurnGivesTheYawBack) {
    MathRandom random(41);
    for (int i = 0; i < 200; ++i) {
        // Kept off +-pi, where the yaw could come back with the other sign and the plain
        // comparison would fail.
        float yaw = random.uniform(-kPi + 0.001f, kPi - 0.001f);
        Vector3 forward;
        forward.setRotated(matrix_of(Ypr{yaw, 0, 0}), Vector3{0, 0, -1});
        Ypr back{};
        back.setFromDirection(forward);
        ASSERT_NEAR(back.yaw, yaw, 1e-6f);
        ASSERT_NEAR(back.pitch, 0.0f, 1e-6f);
        ASSERT_EQ(back.roll, 0.0f);
    }
}

TEST(Ypr, DirectionPointsTheForwardAxis) {
    MathRandom random(42);
    for (int i = 0; i < 500; ++i) {
        Vector3 d = random.unitVector();
        d.scale(random.uniform(0.1f, 10.0f));
        Ypr ypr{};
        ypr.setFromDirection(d);
        Vector3 forward;
        forward.setRotated(matrix_of(ypr), Vector3{0, 0, -1});
        // setFromDirection gets the unscaled length of 0.1 to 10; only the comparison with the
        // unit forward vector needs d normalised.
        d.normalize();
        ASSERT_LT(max_difference(forward, d), 1e-5f) << "round " << i;
    }
}

TEST(Ypr, VerticalDirections) {
    static const struct {
        float dy;
        float pitch;
    } rows[] = {{1.0f, kPi / 2}, {3.5f, kPi / 2}, {-1.0f, -kPi / 2}, {-0.25f, -kPi / 2}};
    for (const auto& row : rows) {
        // The 9s show whether all three angles are written. A vertical direction has no yaw of its
        // own, so 0 is expected, and only the sign of dy decides the pitch.
        Ypr ypr{9, 9, 9};
        ypr.setFromDirection(Vector3{0, row.dy, 0});
        EXPECT_EQ(ypr.yaw, 0.0f);
        EXPECT_FLOAT_EQ(ypr.pitch, row.pitch);
        EXPECT_EQ(ypr.roll, 0.0f);
    }
}

TEST(Ypr, FromMatrixRebuildsTheMatrix) {
    MathRandom random(43);
    for (int i = 0; i < 2000; ++i) {
        Ypr ypr = random.ypr();
        // One round in four is steep: multiples of 8 point up, the others down.
        if (i % 4 == 0) {
            // Pitches close to +-90 degrees.
            ypr.pitch = (i % 8 == 0 ? 1.0f : -1.0f) * (kPi / 2 - random.uniform(0.0f, 1e-3f));
        }
        Matrix3 m = matrix_of(ypr);
        Ypr back{};
        back.setFromMatrix(m);
        ASSERT_LT(max_difference(matrix_of(back), m), 1e-5f)
            << ypr.yaw << " " << ypr.pitch << " " << ypr.roll;
    }
}

// Only exact zeros in m02 and m22 choose the vertical branch.
TEST(Ypr, FromMatrixOfAnExactlyVerticalMatrix) {
    static const struct {
        float sp; // sine of the pitch: +1 or -1, its cosine exactly 0
        float yaw;
        float roll;
    } rows[] = {{1, 0.7f, 0.2f}, {1, -2.0f, 1.1f}, {-1, 0.4f, -0.6f}, {-1, 3.0f, 2.5f}};
    for (const auto& row : rows) {
        // Built by hand because the cosine of a float pi/2 is not exactly 0. Roll and yaw turn
        // about the same axis here, so the result puts both into the yaw: for sp = 1, yaw 0.7 and
        // roll 0.2 come back as yaw 0.5; for sp = -1 they add up, 0.4 and -0.6 giving -0.2.
        float sy = std::sin(row.yaw);
        float cy = std::cos(row.yaw);
        float sr = std::sin(row.roll);
        float cr = std::cos(row.roll);
        float sp = row.sp;
        Matrix3 m{{{sy * sp * sr + cy * cr, sy * sp * cr - cy * sr, 0.0f, 0},
                   {0.0f, 0.0f, -sp, 0},
                   {cy * sp * sr - sy * cr, cy * sp * cr + sy * sr, 0.0f, 0}}};
        Ypr back{};
        back.setFromMatrix(m);
        EXPECT_FLOAT_EQ(back.pitch, sp * kPi / 2);
        EXPECT_EQ(back.roll, 0.0f);
        EXPECT_LT(max_difference(matrix_of(back), m), 1e-5f) << "yaw " << row.yaw;
    }
}

// Computed in floats, the matrix of (0.3, pi/2, -0.5) has an m22 near -4e-8,
// so the general branch answers with an equal orientation.
TEST(Ypr, FromMatrixNearVerticalInFloats) {
    Matrix3 m = matrix_of(Ypr{0.3f, kPi / 2, -0.5f});
    // Makes sure the matrix really misses the exact vertical case; otherwise this would repeat the
    // test above.
    ASSERT_NE(m.m[2][2], 0.0f);
    Ypr back{};
    back.setFromMatrix(m);
    EXPECT_LT(max_difference(matrix_of(back), m), 1e-5f);
}

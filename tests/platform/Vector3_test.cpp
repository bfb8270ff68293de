/*
 * Covers cross product, rotation, normalising and scaled sums of 3D vectors, with weight on calls
 * whose destination is also an operand.
 */
#include "platform/Vector3.h"

#include "tests/fixtures/math_expect.h"
#include "tests/fixtures/math_random.h"

#include <gtest/gtest.h>

TEST(Vector3, CrossMayWriteEitherOperand) {
    const Vector3 a{1, 2, 3};
    const Vector3 b{-4, 0.5f, 2};
    // Works out to (2.5, -14, 8.5).
    const Vector3 expected{2 * 2 - 3 * 0.5f, 3 * -4 - 1 * 2, 1 * 0.5f - 2 * -4};
    Vector3 fresh;
    fresh.setCross(a, b);
    EXPECT_LT(max_difference(fresh, expected), 1e-6f);
    Vector3 first = a;
    // Storing x before y and z are computed would spoil them, since both still need the old x.
    first.setCross(first, b);
    EXPECT_LT(max_difference(first, expected), 1e-6f);
    Vector3 second = b;
    second.setCross(a, second);
    EXPECT_LT(max_difference(second, expected), 1e-6f);
}

TEST(Vector3, InverseRotationUndoesRotationInPlace) {
    MathRandom random(51);
    for (int i = 0; i < 200; ++i) {
        Matrix3 m = random.rotation();
        for (auto& row : m.m) {
            row[3] = 100.0f; // a placement's translation plays no part
        }
        Vector3 v = random.vector(-10, 10);
        Vector3 w;
        w.setRotated(m, v);
        EXPECT_NEAR(w.length(), v.length(), 1e-4f);
        // w is read and written by the same call, so the old components must be kept until the
        // end.
        w.setInverseRotated(m, w);
        ASSERT_LT(max_difference(w, v), 1e-5f);
    }
}

TEST(Vector3, NormalizeKeepsZeroAndScalesToUnitLength) {
    Vector3 zero{0, 0, 0};
    // Dividing by a length of 0 would give NaN; zero has to stay zero.
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    Vector3 v{3, 0, -4};
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    v.normalize();
    EXPECT_LT(max_difference(v, Vector3{0.6f, 0, -0.8f}), 1e-7f);
}

TEST(Vector3, ScaledSums) {
    Vector3 v;
    // Step by step: (2, 4, 6), then (1.5, 3.5, 5.5), then (1.5, 3.5, 6.5), doubled to (3, 7, 13).
    v.setScaled(Vector3{1, 2, 3}, 2.0f);
    v.addScaled(Vector3{1, 1, 1}, -0.5f);
    v.add(Vector3{0, 0, 1});
    v.scale(2.0f);
    EXPECT_LT(max_difference(v, Vector3{3, 7, 13}), 1e-6f);
    v.setZero();
    EXPECT_EQ(v.length(), 0.0f);
}

/*
 * Checks quaternion arithmetic against glm, against hand-worked values and by round trips through
 * Euler angles and matrices. MathRandom supplies the random inputs, and to_glm and from_glm carry
 * values to glm and back. Results are compared with max_difference where the components themselves
 * must agree, and with rotation_difference where a rebuilt quaternion may come back with the
 * opposite sign. Inside the random loops an ASSERT macro ends the test at the first bad round.
 */
#include "platform/Quaternion.h"

#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/math_expect.h"
#include "tests/fixtures/math_random.h"

#include <gtest/gtest.h>

namespace {

constexpr float kPi = MathRandom::kPi;

// glm scales the axis by sin(angle / 2) without normalising it, so an axis whose length is not 1
// gives a quaternion that the caller has to normalise.
Quaternion axis_quaternion(float ax, float ay, float az, float angle) {
    return from_glm(glm::angleAxis(angle, glm::vec3(ax, ay, az)));
}

} // namespace

TEST(Quaternion, FromEulerIsTheProductOfNegatedAxisTurns) {
    MathRandom random(31);
    for (int i = 0; i < 200; ++i) {
        float a = random.angle();
        float b = random.angle();
        float c = random.angle();
        Quaternion q;
        q.setFromEuler(a, b, c);
        // In glm's convention this product turns about z first and about x last, with each angle
        // negated. It fixes the order and signs that getEuler has to undo.
        glm::quat expected = to_glm(axis_quaternion(1, 0, 0, -a)) *
                             to_glm(axis_quaternion(0, 1, 0, -b)) *
                             to_glm(axis_quaternion(0, 0, 1, -c));
        ASSERT_LT(max_difference(q, from_glm(expected)), 1e-6f);
    }
}

TEST(Quaternion, GetEulerGivesTheAnglesBackAwayFromGimbalLock) {
    MathRandom random(32);
    for (int i = 0; i < 1000; ++i) {
        float a = random.angle();
        // The middle angle stays 0.01 short of +-pi/2, because close to it the first and third
        // angles can no longer be told apart.
        float b = random.uniform(-kPi / 2 + 0.01f, kPi / 2 - 0.01f);
        float c = random.angle();
        Quaternion q;
        q.setFromEuler(a, b, c);
        float ra = 0;
        float rb = 0;
        float rc = 0;
        q.getEuler(ra, rb, rc);
        ASSERT_NEAR(rb, b, 1e-4f) << a << " " << b << " " << c;
        // Near +-pi an angle may come back as its equal on the other side.
        ASSERT_NEAR(std::remainder(ra - a, 2 * kPi), 0.0f, 1e-3f) << a << " " << b << " " << c;
        // With c = 3.1415 and rc = -3.1415 the plain difference is -6.283, but its remainder by a
        // full turn is only about 0.0002.
        ASSERT_NEAR(std::remainder(rc - c, 2 * kPi), 0.0f, 1e-3f) << a << " " << b << " " << c;
    }
}

TEST(Quaternion, GimbalLockPutsTheWholeTurnIntoTheFirstAngle) {
    MathRandom random(33);
    for (float b : {kPi / 2, -kPi / 2}) {
        for (int i = 0; i < 200; ++i) {
            float a = random.angle();
            float c = random.angle();
            Quaternion q;
            q.setFromEuler(a, b, c);
            float ra = 0;
            float rb = 0;
            // Starts at 1 so that the exact 0 expected below must have been written by getEuler.
            float rc = 1;
            q.getEuler(ra, rb, rc);
            ASSERT_EQ(rc, 0.0f) << a << " " << b << " " << c;
            ASSERT_NEAR(rb, b, 1e-3f);
            // Only a combination of a and c survives at +-pi/2, so ra cannot be compared with a.
            // Feeding the three results back must give the same rotation instead.
            Quaternion back;
            back.setFromEuler(ra, rb, rc);
            ASSERT_LT(rotation_difference(back, q), 1e-5f) << a << " " << b << " " << c;
        }
    }
}

TEST(Quaternion, NormalizeOfZeroIsTheIdentity) {
    Quaternion zero{0, 0, 0, 0};
    zero.normalize();
    EXPECT_EQ(max_difference(zero, Quaternion{0, 0, 0, 1}), 0.0f);
    // The length is sqrt(1 + 4 + 4 + 16) = 5, so each component is divided by 5.
    Quaternion q{1, 2, 2, 4};
    q.normalize();
    EXPECT_LT(max_difference(q, Quaternion{0.2f, 0.4f, 0.4f, 0.8f}), 1e-7f);
}

TEST(Quaternion, FromMatrixInvertsFromQuaternionUpToSign) {
    MathRandom random(34);
    for (int i = 0; i < 1000; ++i) {
        Quaternion q = random.unitQuaternion();
        Matrix3 m;
        m.setFromQuaternion(q);
        Quaternion back;
        back.setFromMatrix(m);
        ASSERT_LT(rotation_difference(back, q), 1e-5f) << "round " << i;
    }
}

// Turns near pi make the trace negative; the axis picks the largest diagonal element.
TEST(Quaternion, FromMatrixWithNonPositiveTraceUsesTheLargestDiagonal) {
    static const struct {
        float ax, ay, az, angle;
        int largest;
    } rows[] = {
        {1.0f, 0.2f, 0.1f, 3.0f, 0},  {0.2f, 1.0f, -0.1f, 2.9f, 1},  {0.1f, -0.3f, 1.0f, 3.1f, 2},
        {1.0f, 0.0f, 0.0f, kPi, 0},   {0.0f, 1.0f, 0.0f, kPi, 1},    {0.0f, 0.0f, 1.0f, kPi, 2},
        {-1.0f, 0.5f, 0.4f, 2.2f, 0}, {0.6f, 0.3f, -1.0f, -2.5f, 2},
    };
    for (const auto& row : rows) {
        Quaternion q = axis_quaternion(row.ax, row.ay, row.az, row.angle);
        q.normalize();
        Matrix3 m;
        m.setFromQuaternion(q);
        float diagonal[3] = {m.m[0][0], m.m[1][1], m.m[2][2]};
        // The trace of a rotation is 1 + 2 cos(angle), which is zero or less from 120 degrees up;
        // a half turn about x has the diagonal 1, -1, -1 and so the trace -1. This and the loop
        // below guard the table: a new row that missed the intended case would fail here.
        ASSERT_LE(diagonal[0] + diagonal[1] + diagonal[2], 0.0f);
        for (int k = 0; k < 3; ++k) {
            // A diagonal element grows with the square of its axis component, so the sign does not
            // matter: the row with -1.0 for x still has its largest element at index 0.
            ASSERT_GE(diagonal[row.largest], diagonal[k]) << "axis " << row.largest;
        }
        Quaternion back;
        back.setFromMatrix(m);
        EXPECT_LT(rotation_difference(back, q), 1e-6f) << "largest " << row.largest;

        // A Matrix4 holding the same rows of four floats reads the same.
        Matrix4 m4;
        m4.clear();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                m4.m[r][c] = m.m[r][c];
            }
        }
        Quaternion from4;
        from4.setFromMatrix(m4);
        EXPECT_EQ(max_difference(from4, back), 0.0f);
    }
}

TEST(Quaternion, SlerpToTheNegatedQuaternionStaysPut) {
    MathRandom random(35);
    Quaternion q = random.unitQuaternion();
    Quaternion minus{-q.x, -q.y, -q.z, -q.w};
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        Quaternion r;
        // q and its negation are one rotation, with a dot product of -1. The short way between
        // them has no length, so q is expected for each t, even at t = 1, where the second operand
        // would have the other sign.
        r.setSlerp(q, minus, t);
        EXPECT_LT(max_difference(r, q), 1e-6f) << "t " << t;
    }
}

TEST(Quaternion, SlerpAgreesWithGlm) {
    MathRandom random(36);
    for (int i = 0; i < 1000; ++i) {
        Quaternion a = random.unitQuaternion();
        Quaternion b = random.unitQuaternion();
        float t = random.uniform(0.0f, 1.0f);
        Quaternion ours;
        ours.setSlerp(a, b, t);
        Quaternion theirs = from_glm(glm::slerp(to_glm(a), to_glm(b), t));
        ASSERT_LT(max_difference(ours, theirs), 1e-5f) << "round " << i;
    }
}

TEST(Quaternion, SlerpIsNotRenormalised) {
    // Operands this close interpolate linearly, and their weighted sum is
    // returned as it is: between two different unit quaternions it is shorter.
    Quaternion a = axis_quaternion(0, 1, 0, 0.0f);
    Quaternion b = axis_quaternion(0, 1, 0, 0.02f);
    Quaternion mid;
    // The half angles are 0 and 0.01, so the plain average has length cos(0.005) and squared
    // length of about 1 - 0.000025. That is below the limit of 1 - 0.00001 tested underneath,
    // which a renormalised result would miss.
    mid.setSlerp(a, b, 0.5f);
    Quaternion sum;
    sum.setSum(a, b);
    sum.scale(0.5f);
    EXPECT_LT(max_difference(mid, sum), 1e-7f);
    EXPECT_LT(mid.x * mid.x + mid.y * mid.y + mid.z * mid.z + mid.w * mid.w, 1.0f - 1e-5f);
    // Operands of length 2 give a result of length 2.
    Quaternion c = axis_quaternion(1, 0, 0, 0.5f);
    Quaternion d = axis_quaternion(0, 0, 1, 1.5f);
    c.scale(2.0f);
    d.scale(2.0f);
    Quaternion r;
    r.setSlerp(c, d, 0.3f);
    float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    // A lower bound only: it rules out a result scaled back to length 1, without demanding exactly
    // 2.
    EXPECT_GT(length, 1.5f);
}

TEST(Quaternion, ProductAgreesWithGlmAndMayAliasItsOperands) {
    MathRandom random(37);
    for (int i = 0; i < 200; ++i) {
        Quaternion a = random.unitQuaternion();
        Quaternion b = random.unitQuaternion();
        Quaternion expected = from_glm(to_glm(a) * to_glm(b));
        Quaternion ab;
        ab.setProduct(a, b);
        ASSERT_LT(max_difference(ab, expected), 1e-6f);
        Quaternion into_a = a;
        // The destination is also an operand, so both operands must be read in full before a
        // component is stored.
        into_a.setProduct(into_a, b);
        ASSERT_LT(max_difference(into_a, expected), 1e-6f);
        Quaternion into_b = b;
        into_b.setProduct(a, into_b);
        ASSERT_LT(max_difference(into_b, expected), 1e-6f);
        Quaternion self = a;
        self.multiply(b);
        ASSERT_LT(max_difference(self, expected), 1e-6f);
    }
}

TEST(Quaternion, InverseUndoesTheRotationForAnyLength) {
    MathRandom random(38);
    for (int i = 0; i < 200; ++i) {
        Quaternion q = random.unitQuaternion();
        q.scale(random.uniform(0.5f, 3.0f));
        Quaternion inverse;
        inverse.setInverse(q);
        Quaternion product;
        // The conjugate alone would not pass: for a q of length 2 its product with q has w = 4.
        // The inverse must also divide by the squared length.
        product.setProduct(q, inverse);
        ASSERT_LT(max_difference(product, Quaternion{0, 0, 0, 1}), 1e-6f);
        q.invert();
        ASSERT_EQ(max_difference(q, inverse), 0.0f);
    }
}

/*
 * Checks the 3x3 matrix operations against glm, against values worked by hand and against
 * properties such as inverse times matrix giving the identity. Each row is stored with a fourth
 * element, and many tests fill it with a sentinel to see whether an operation touches it. Random
 * matrices and angles supply the operands, and results are compared by their largest difference
 * within a tolerance, or byte by byte where nothing may change. Several tests pass a matrix as
 * both operand and result, because the operations must allow that.
 */
#include "platform/Matrix3.h"

#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/math_expect.h"
#include "tests/fixtures/math_random.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr int kRounds = 500;
// 7.25 is held exactly by a float, so the fourth column can be compared for equality without a
// tolerance.
constexpr float kSentinel = 7.25f;

void fill_fourth_column(Matrix3& m) {
    for (auto& row : m.m) {
        row[3] = kSentinel;
    }
}

// Only the fourth element of the three rows is looked at; the 3x3 part is left to the caller.
void expect_fourth_column(const Matrix3& m, float value) {
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(m.m[r][3], value) << "row " << r;
    }
}

} // namespace

TEST(Matrix3, FromYprAgreesWithYxzEulerAngles) {
    MathRandom random(11);
    for (int i = 0; i < kRounds; ++i) {
        Ypr ypr = random.ypr();
        Matrix3 ours;
        ours.setFromYpr(ypr);
        // The reference applies yaw about y, pitch about x and roll about z, multiplied in that
        // order. Another order would agree only when some of the angles are zero.
        Matrix3 theirs = from_glm3(glm::eulerAngleYXZ(ypr.yaw, ypr.pitch, ypr.roll));
        ASSERT_LT(max_difference(ours, theirs), 1e-6f)
            << "ypr " << ypr.yaw << " " << ypr.pitch << " " << ypr.roll;
    }
}

TEST(Matrix3, YawTurnsForwardAxis) {
    static const float yaws[] = {0.0f, 0.5f, -1.2f, 3.0f, -3.1f};
    for (float yaw : yaws) {
        Matrix3 m;
        m.setFromYpr(Ypr{yaw, 0.0f, 0.0f});
        Vector3 forward;
        forward.setRotated(m, Vector3{0.0f, 0.0f, -1.0f});
        // With pitch and roll zero, forward (0, 0, -1) turns to (-sin yaw, 0, -cos yaw). A yaw of
        // 0.5 gives about (-0.479, 0, -0.878), so a positive yaw turns towards negative x.
        EXPECT_LT(max_difference(forward, Vector3{-std::sin(yaw), 0.0f, -std::cos(yaw)}), 1e-6f)
            << "yaw " << yaw;
    }
}

TEST(Matrix3, InverseTimesMatrixIsIdentity) {
    MathRandom random(12);
    for (int i = 0; i < kRounds; ++i) {
        Matrix3 a = random.invertible3();
        Matrix3 inverse;
        inverse.setInverse(a);
        Matrix3 product;
        product.setProduct(inverse, a);
        // The tolerance is wider than for a single operation because the errors of the inverse and
        // of the product add up.
        ASSERT_LT(max_difference(product, identity3()), 1e-4f) << "round " << i;
        // In place gives the same.
        Matrix3 self = a;
        // The source is also the destination, so an inverse that wrote elements it still had to
        // read would differ from the one made above.
        self.setInverse(self);
        ASSERT_LT(max_difference(self, inverse), 1e-6f);
    }
}

TEST(Matrix3, CofactorsOfAWorkedExample) {
    Matrix3 a{{{2, 0, 1, 0}, {1, 3, 2, 0}, {1, 1, 1, 0}}};
    // Filled with the sentinel first, so that a zero found there later must have been written by
    // setCofactors.
    fill_fourth_column(a);
    Matrix3 cof = a;
    cof.setCofactors(cof);
    // Worked by hand; cofactor (0, 1) is -(1 * 1 - 2 * 1) = 1. The matrix is
    // singular, which cofactors do not mind.
    static const float expected[3][3] = {{1, 1, -2}, {1, 1, -2}, {-3, -3, 6}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(cof.m[r][c], expected[r][c]) << r << "," << c;
        }
    }
    // Unlike the operations in the table of ThreeByThreeOperationsKeepTheFourthColumn,
    // setCofactors clears the fourth column.
    expect_fourth_column(cof, 0.0f);
}

TEST(Matrix3, OrthonormalIsARightHandedFrameAlongColumnZero) {
    MathRandom random(13);
    for (int i = 0; i < kRounds; ++i) {
        Matrix3 a = random.invertible3();
        Matrix3 o;
        o.setOrthonormal(a);
        glm::mat3 g = to_glm(o);
        // The transpose times the matrix holds the dot products of the columns: ones on the
        // diagonal mean unit length, zeros elsewhere mean right angles.
        Matrix3 gram = from_glm3(glm::transpose(g) * g);
        ASSERT_LT(max_difference(gram, identity3()), 1e-5f) << "round " << i;
        // A left-handed frame would pass the check above as well, but its determinant is -1.
        ASSERT_NEAR(glm::determinant(g), 1.0f, 1e-5f);
        Vector3 before;
        Vector3 after;
        a.getColumn(0, before);
        o.getColumn(0, after);
        before.normalize();
        // Column 0 keeps its direction and only its length changes; the other two columns are
        // fitted to it.
        ASSERT_LT(max_difference(before, after), 1e-6f);
    }
}

TEST(Matrix3, AxisAngleAgreesWithRotate) {
    MathRandom random(14);
    for (int i = 0; i < kRounds; ++i) {
        // The axis is not of unit length. glm::rotate normalises it, so setFromAxisAngle agrees
        // only if it does the same.
        Vector3 axis = random.vector(-3.0f, 3.0f);
        float angle = random.angle();
        Matrix3 ours;
        ours.setFromAxisAngle(axis.x, axis.y, axis.z, angle);
        glm::mat4 g = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(axis.x, axis.y, axis.z));
        ASSERT_LT(max_difference(ours, from_glm3(g)), 1e-5f) << "round " << i;
    }
}

TEST(Matrix3, AxisAngleWithAShortAxisLeavesTheMatrix) {
    // All of these count as no axis at all, up to 9.9e-7; dividing by such a length would give a
    // useless or infinite direction.
    static const float lengths[] = {0.0f, 1e-7f, 9.9e-7f};
    MathRandom random(15);
    for (float length : lengths) {
        Matrix3 m = random.invertible3();
        fill_fourth_column(m);
        Matrix3 before = m;
        m.setFromAxisAngle(length, 0.0f, 0.0f, 1.0f);
        // A byte comparison covers the fourth column too and allows not even a rounding
        // difference.
        EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0) << "axis length " << length;
    }
}

TEST(Matrix3, ProductsAgreeWithGlmAndMayAliasTheirOperands) {
    MathRandom random(16);
    for (int i = 0; i < 100; ++i) {
        Matrix3 a = random.invertible3();
        Matrix3 b = random.invertible3();
        // Computed before any of the in-place forms below; all five must give a times b in this
        // order.
        Matrix3 expected = from_glm3(to_glm(a) * to_glm(b));
        Matrix3 ab;
        ab.setProduct(a, b);
        ASSERT_LT(max_difference(ab, expected), 1e-6f);
        Matrix3 into_a = a;
        // Here the left operand is overwritten and further down the right one. A product written
        // straight into its operand would read elements it had already replaced.
        into_a.setProduct(into_a, b);
        ASSERT_LT(max_difference(into_a, expected), 1e-6f);
        Matrix3 into_b = b;
        into_b.setProduct(a, into_b);
        ASSERT_LT(max_difference(into_b, expected), 1e-6f);
        Matrix3 post = a;
        // postMultiply puts its argument on the right, so a becomes a * b; preMultiply puts it on
        // the left, so b also becomes a * b.
        post.postMultiply(b);
        ASSERT_LT(max_difference(post, expected), 1e-6f);
        Matrix3 pre = b;
        pre.preMultiply(a);
        ASSERT_LT(max_difference(pre, expected), 1e-6f);
    }
}

TEST(Matrix3, FromQuaternionAgreesWithGlm) {
    MathRandom random(17);
    for (int i = 0; i < kRounds; ++i) {
        Quaternion q = random.unitQuaternion();
        Matrix3 ours;
        ours.setFromQuaternion(q);
        // mat3_cast expects a unit quaternion, which is why random unit quaternions are the input
        // here.
        ASSERT_LT(max_difference(ours, from_glm3(glm::mat3_cast(to_glm(q)))), 1e-6f);
    }
}

TEST(Matrix3, TransposeInPlaceAndFromRenderMatrix) {
    Matrix3 m{{{1, 2, 3, kSentinel}, {4, 5, 6, kSentinel}, {7, 8, 9, kSentinel}}};
    // Only the 3x3 part is mirrored; the sentinels stay at the end of their rows.
    m.setTranspose(m);
    Matrix3 expected{{{1, 4, 7, kSentinel}, {2, 5, 8, kSentinel}, {3, 6, 9, kSentinel}}};
    EXPECT_EQ(std::memcmp(&m, &expected, sizeof m), 0);

    Matrix4 render{{{1, 2, 3, 10}, {4, 5, 6, 11}, {7, 8, 9, 12}, {13, 14, 15, 16}}};
    Matrix3 back;
    fill_fourth_column(back);
    // The render matrix holds the 3x3 part transposed: the 4 at its row 1, column 0 arrives at row
    // 0, column 1. Its last row and last column are left out, and the fourth column of the result
    // keeps its sentinel.
    back.setFromRenderMatrix(render);
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
}

TEST(Matrix3, ThreeByThreeOperationsKeepTheFourthColumn) {
    MathRandom random(18);
    Matrix3 other = random.invertible3();
    using Operation = void (*)(Matrix3&, const Matrix3&);
    // Lambdas without captures convert to plain function pointers, which gives every operation the
    // same shape. Those that need no second matrix ignore it. A new operation that must keep the
    // fourth column can be added as one more row.
    static const struct {
        const char* name;
        Operation run;
    } operations[] = {
        {"setZero", [](Matrix3& m, const Matrix3&) { m.setZero(); }},
        {"setIdentity", [](Matrix3& m, const Matrix3&) { m.setIdentity(); }},
        {"setTranspose", [](Matrix3& m, const Matrix3& o) { m.setTranspose(o); }},
        {"setInverse", [](Matrix3& m, const Matrix3& o) { m.setInverse(o); }},
        {"setOrthonormal", [](Matrix3& m, const Matrix3& o) { m.setOrthonormal(o); }},
        {"scale", [](Matrix3& m, const Matrix3&) { m.scale(2.0f); }},
        {"add", [](Matrix3& m, const Matrix3& o) { m.add(o); }},
        {"setProduct", [](Matrix3& m, const Matrix3& o) { m.setProduct(o, o); }},
        {"preMultiply", [](Matrix3& m, const Matrix3& o) { m.preMultiply(o); }},
        {"postMultiply", [](Matrix3& m, const Matrix3& o) { m.postMultiply(o); }},
        {"setFromYpr",
         [](Matrix3& m, const Matrix3&) {
             m.setFromYpr(Ypr{0.1f, 0.2f, 0.3f});
         }},
        {"setFromQuaternion",
         [](Matrix3& m, const Matrix3&) {
             // 0.6 and 0.8 make a unit quaternion, as 0.36 + 0.64 = 1.
             m.setFromQuaternion(Quaternion{0, 0.6f, 0, 0.8f});
         }},
        {"setFromAxisAngle", [](Matrix3& m, const Matrix3&) { m.setFromAxisAngle(1, 2, 3, 0.5f); }},
        {"setRow",
         [](Matrix3& m, const Matrix3&) {
             m.setRow(1, Vector3{1, 2, 3});
         }},
        {"setColumn",
         [](Matrix3& m, const Matrix3&) {
             m.setColumn(2, Vector3{1, 2, 3});
         }},
    };
    for (const auto& op : operations) {
        Matrix3 m = random.invertible3();
        fill_fourth_column(m);
        op.run(m, other);
        // The check below reports only a row number, so the trace adds which operation failed.
        SCOPED_TRACE(op.name);
        expect_fourth_column(m, kSentinel);
    }
}

TEST(Matrix3, RowsColumnsAndDistance) {
    // The braces zero the fourth column as well, which setZero would leave alone; the byte
    // comparison further down reads it.
    Matrix3 m{};
    m.setZero();
    m.setRow(0, Vector3{1, 2, 3});
    // Written after row 0, so it replaces the 3 at row 0, column 2 with 7, and row 0 then reads 1,
    // 2, 7.
    m.setColumn(2, Vector3{7, 8, 9});
    Vector3 v{-1, -1, -1};
    m.getRow(0, v);
    EXPECT_LT(max_difference(v, Vector3{1, 2, 7}), 1e-9f);
    m.getColumn(2, v);
    EXPECT_LT(max_difference(v, Vector3{7, 8, 9}), 1e-9f);
    // Indices outside 0 to 2 read and write nothing.
    Matrix3 before = m;
    m.setRow(3, Vector3{5, 5, 5});
    m.setColumn(-1, Vector3{5, 5, 5});
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
    // Filled with fours so that a getter writing anything for a bad index would show.
    Vector3 untouched{4, 4, 4};
    m.getRow(3, untouched);
    m.getColumn(3, untouched);
    EXPECT_LT(max_difference(untouched, Vector3{4, 4, 4}), 1e-9f);
    EXPECT_EQ(m.row(3), nullptr);
    EXPECT_EQ(m.row(1), m.m[1]);
    EXPECT_FLOAT_EQ(m.distanceSq(before), 0.0f);
    Matrix3 zero{};
    zero.setZero();
    // The sum of the squared differences over the 3x3 part: the elements that are not zero are 1,
    // 2, 7, 8 and 9, which gives 199.
    EXPECT_FLOAT_EQ(m.distanceSq(zero), 1 + 4 + 49 + 64 + 81);
}

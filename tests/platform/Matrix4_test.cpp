/*
 * Checks the 4x4 matrix against glm and against small matrices written out by hand. It covers
 * inverse, cofactors, product and point transform, and the placement that turns a rotation and a
 * position into a render matrix. Points are row vectors here: they stand to the left of the
 * matrix, and the translation sits in row 3. As in the 3x3 tests, results may overwrite their
 * operands, and indices out of range must do no harm.
 */
#include "platform/Matrix4.h"

#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/math_expect.h"
#include "tests/fixtures/math_random.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(Matrix4, InverseAgreesWithGlm) {
    MathRandom random(21);
    for (int i = 0; i < 500; ++i) {
        Matrix4 a = random.invertible4();
        Matrix4 ours;
        ours.setInverse(a);
        Matrix4 theirs = from_glm4(glm::inverse(to_glm(a)));
        // Relative to the size of the inverse: float rounding grows with it.
        float size = 0.0f;
        for (const auto& row : theirs.m) {
            for (float v : row) {
                size = std::fmax(size, std::fabs(v));
            }
        }
        // Allowed error scales with the largest element of the inverse: if that is 9, the limit is
        // 1e-5 * 10 = 1e-4.
        ASSERT_LT(max_difference(ours, theirs), 1e-5f * (1.0f + size)) << "round " << i;
        // a is overwritten only after its inverse has been compared with glm, so that checked
        // result can serve as the reference.
        a.setInverse(a);
        ASSERT_LT(max_difference(a, ours), 1e-6f) << "in place";
    }
}

TEST(Matrix4, CofactorSignFollowsRowXorColumn) {
    MathRandom random(22);
    Matrix4 a = random.invertible4();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The unsigned minor, computed by glm from the remaining 3x3.
            glm::mat3 minor;
            // mi counts the rows that are kept, so the gap closes: with r = 1, rows 0, 2 and 3
            // become 0, 1 and 2. mj does the same for the columns.
            for (int i = 0, mi = 0; i < 4; ++i) {
                if (i == r) {
                    continue;
                }
                for (int j = 0, mj = 0; j < 4; ++j) {
                    if (j != c) {
                        // glm takes the column index first, hence mj before mi.
                        minor[mj++][mi] = a.m[i][j];
                    }
                }
                ++mi;
            }
            // The lowest bit of r ^ c is set exactly when r + c is odd. (1, 2) gives 3 and a minus
            // sign, (1, 3) gives 2 and a plus.
            float sign = ((r ^ c) & 1) == 0 ? 1.0f : -1.0f;
            EXPECT_NEAR(a.cofactor(r, c), sign * glm::determinant(minor), 1e-5f) << r << "," << c;
        }
    }
    // An index outside 0 to 3 answers 0 instead of reading past the matrix.
    EXPECT_EQ(a.cofactor(4, 0), 0.0f);
    EXPECT_EQ(a.cofactor(0, -1), 0.0f);
}

TEST(Matrix4, PlacementPutsAxesInRowsAndDecimetresInRowThree) {
    Matrix3 identity = identity3();
    Matrix4 m;
    m.setPlacement(identity, Vector3{1, 2, 3});
    // The position is multiplied by ten on its way in: (1, 2, 3) is stored as (10, 20, 30).
    const Matrix4 expected{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}}};
    EXPECT_EQ(max_difference(m, expected), 0.0f);
    Vector3 translation{};
    m.getRow(3, translation);
    EXPECT_LT(max_difference(translation, Vector3{10, 20, 30}), 1e-9f);

    // Row vectors: a local axis times the placement is the rotated axis plus
    // the position in decimetres.
    MathRandom random(23);
    Matrix3 r = random.rotation();
    Vector3 p = random.vector(-5, 5);
    m.setPlacement(r, p);
    // The last component of 1 picks up the translation in row 3; with 0 only the rotation would
    // act.
    glm::vec4 local(0, 1, 0, 1);
    glm::vec4 placed = local * to_glm(m); // glm's v * M is the row-vector product
    Vector3 axis;
    // Local y maps to column 1 of the rotation, which the placement stores as its row 1. An
    // identity rotation cannot show this transposition, so a random one is used.
    r.getColumn(1, axis);
    EXPECT_LT(max_difference(Vector3{placed.x, placed.y, placed.z},
                             Vector3{axis.x + 10 * p.x, axis.y + 10 * p.y, axis.z + 10 * p.z}),
              1e-5f);
    Matrix3 back;
    // setFromRenderMatrix transposes back what setPlacement transposed, so the original rotation
    // returns.
    back.setFromRenderMatrix(m);
    EXPECT_LT(max_difference(back, r), 1e-7f);
}

TEST(Matrix4, ClearTransposeScaleAndRows) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) {
        // Each element holds its own position, 4 * row + column, so any misplaced one is noticed.
        // The 6 at (1, 2) must end up at (2, 1) as 12.
        m.m[i / 4][i % 4] = static_cast<float>(i);
    }
    m.transpose();
    m.scale(2.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i % 4][i / 4], 2.0f * i);
    }
    EXPECT_EQ(m.row(3), m.m[3]);
    EXPECT_EQ(m.row(4), nullptr);
    Vector3 untouched{1, 1, 1};
    m.getRow(-1, untouched);
    EXPECT_LT(max_difference(untouched, Vector3{1, 1, 1}), 1e-9f);
    m.clear();
    const Matrix4 zero{};
    // Comparing bytes is stricter than comparing values: a negative zero would fail.
    EXPECT_EQ(std::memcmp(&m, &zero, sizeof m), 0);
}

// glm_bridge copies elements as they are, so glm's product is ours in the
// same order.
TEST(Matrix4, ProductIdentityAndPointsAgreeWithGlm) {
    MathRandom random(23);
    for (int i = 0; i < 200; ++i) {
        Matrix4 a = random.invertible4();
        Matrix4 b = random.invertible4();
        Matrix4 ours;
        ours.setProduct(a, b);
        Matrix4 theirs = from_glm4(to_glm(a) * to_glm(b));
        ASSERT_LT(max_difference(ours, theirs), 1e-4f) << "round " << i;
        // Taken before the next line overwrites b, which is both operands and the result there.
        Matrix4 square = from_glm4(to_glm(b) * to_glm(b));
        b.setProduct(b, b);
        ASSERT_LT(max_difference(b, square), 1e-4f) << "in place";

        Vector3 p = random.vector(-5.0f, 5.0f);
        Vector3 moved;
        ours.transformPoint(p, moved);
        // The same row-vector product as transformPoint, with a fourth component of 1 so that the
        // translation is added.
        glm::vec4 expected = glm::vec4(p.x, p.y, p.z, 1.0f) * to_glm(ours);
        ASSERT_LT(max_difference(moved, Vector3{expected.x, expected.y, expected.z}), 1e-4f);
    }
    Matrix4 identity;
    identity.setIdentity();
    Matrix4 c = random.invertible4();
    Matrix4 same;
    same.setProduct(c, identity);
    // Multiplying by one and adding zeros loses nothing in floating point, so no tolerance is
    // needed.
    EXPECT_EQ(max_difference(same, c), 0.0f);
    same.setProduct(identity, c);
    EXPECT_EQ(max_difference(same, c), 0.0f);
}

/*
 * Checks the matrix functions against glm, which serves as an independent oracle. Results go
 * through one element-by-element comparison that accounts for the two libraries' opposite vector
 * conventions. Projections are compared directly, while inverse and product start from one rigid
 * transform, so that its determinant and its round trip to the identity are known beforehand.
 */
#include "host/d3dx/d3dx_matrix.h"

#include <cmath>
#include <gtest/gtest.h>
#define GLM_FORCE_DEPTH_ZERO_TO_ONE
#include <glm/gtc/matrix_transform.hpp>

namespace {

// Ours m[r][c] is glm's column-vector matrix transposed: glm[r][c].
void expect_glm(const D3dMatrix& ours, const glm::mat4& oracle) {
    // The tolerance is relative above 1 and absolute below it. An element of 1050 may differ by
    // about 0.001, while one near zero still gets 1e-6 and not a vanishing allowance.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(ours.m[r][c], oracle[r][c], 1e-6 * std::max(1.0f, std::fabs(oracle[r][c])))
                << r << ", " << c;
        }
    }
}

TEST(D3dxMatrix, ProjectionsAreRightHandedWithDepthZeroToOne) {
    D3dMatrix m;
    static const struct {
        float fov, aspect, zNear, zFar;
    } perspectives[] = {{0.955f, 1.3333334f, 8.0f, 1050.0f}, {0.7853982f, 1.0f, 1.0f, 10.0f}};
    for (const auto& p : perspectives) {
        // The function returns its output pointer, so that calls can be nested.
        EXPECT_EQ(d3dx_matrix_perspective_fov_rh(&m, p.fov, p.aspect, p.zNear, p.zFar), &m);
        expect_glm(m, glm::perspectiveRH_ZO(p.fov, p.aspect, p.zNear, p.zFar));
    }
    // Ortho takes a width and a height, glm takes edges. A 4 by 2 volume centred on the axis is
    // therefore -2 to 2 across and -1 to 1 up.
    d3dx_matrix_ortho_rh(&m, 4.0f, 2.0f, 1.0f, 9.0f);
    expect_glm(m, glm::orthoRH_ZO(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 9.0f));
}

TEST(D3dxMatrix, InverseAndProduct) {
    // A rotation and a translation leave volume unchanged, so the determinant must be 1. The axis
    // needn't have unit length because glm normalises it.
    glm::mat4 oracle = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(3, -2, 7)), 0.7f,
                                   glm::vec3(0.3f, 0.9f, -0.1f));
    D3dMatrix m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Equal indices on both sides give the transposed convention: glm's translation column
            // 3 becomes row 3 here.
            m.m[r][c] = oracle[r][c];
        }
    }
    D3dMatrix inverse;
    float determinant = 0.0f;
    ASSERT_EQ(d3dx_matrix_inverse(&inverse, &determinant, &m), &inverse);
    EXPECT_NEAR(determinant, 1.0f, 1e-5);
    expect_glm(inverse, glm::inverse(oracle));
    D3dMatrix product;
    d3dx_matrix_multiply(&product, &m, &inverse);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5);
        }
    }
    // a then b: row vectors through a first.
    glm::mat4 b = glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4));
    D3dMatrix bm;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            bm.m[r][c] = b[r][c];
        }
    }
    d3dx_matrix_multiply(&product, &m, &bm);
    // The order turns round between the conventions. With row vectors the left factor m acts
    // first, with glm's column vectors the right factor does, so m times bm equals b * oracle.
    expect_glm(product, b * oracle);

    D3dMatrix singular = {};
    // One nonzero element leaves three zero rows, so the determinant is exactly 0.
    singular.m[0][0] = 1.0f;
    D3dMatrix untouched = {};
    untouched.m[1][1] = 5.0f;
    // A singular input returns null and must not write the output, which the 5.0 marker proves.
    // The determinant pointer is optional.
    EXPECT_EQ(d3dx_matrix_inverse(&untouched, nullptr, &singular), nullptr);
    EXPECT_EQ(untouched.m[1][1], 5.0f);
}

} // namespace

/*
 * Builds and combines 4 x 4 float matrices for row vectors, where translation sits in the fourth
 * row. The functions share no state, and those that succeed hand back out, so calls can be nested.
 * The builders clear the whole matrix and then set the few entries that are not zero. Multiply and
 * inverse read their operands completely before the first write to out, which is what lets out be
 * an operand.
 */
#include "host/d3dx/d3dx_matrix.h"

#include <cmath>

D3dMatrix* d3dx_matrix_multiply(D3dMatrix* out, const D3dMatrix* a, const D3dMatrix* b) {
    // Collected in a local: writing straight into out would change a or b while later entries
    // still need them.
    D3dMatrix product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            product.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] +
                              a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
        }
    }
    *out = product;
    return out;
}

D3dMatrix* d3dx_matrix_perspective_fov_rh(D3dMatrix* out, float fovY, float aspect, float zNear,
                                          float zFar) {
    // The divisions need a nonzero aspect and zNear different from zFar; neither is checked. With
    // zNear 1 and zFar 2, m[2][2] and m[3][2] are both -2: z = -1 gives depth 0, and z = -2 gives
    // 2, which w = 2 divides to 1.
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    *out = {};
    out->m[0][0] = yScale / aspect;
    out->m[1][1] = yScale;
    out->m[2][2] = zFar / (zNear - zFar);
    out->m[2][3] = -1.0f;
    out->m[3][2] = zNear * zFar / (zNear - zFar);
    return out;
}

D3dMatrix* d3dx_matrix_ortho_rh(D3dMatrix* out, float width, float height, float zNear,
                                float zFar) {
    *out = {};
    // A point at x = width / 2 lands on 1. With zNear 1 and zFar 3 both depth entries are -0.5, so
    // z = -1 gives 0 and z = -3 gives 1. The last entry keeps w at 1, so nothing is divided by
    // distance.
    out->m[0][0] = 2.0f / width;
    out->m[1][1] = 2.0f / height;
    out->m[2][2] = 1.0f / (zNear - zFar);
    out->m[3][2] = zNear / (zNear - zFar);
    out->m[3][3] = 1.0f;
    return out;
}

D3dMatrix* d3dx_matrix_inverse(D3dMatrix* out, float* determinant, const D3dMatrix* m) {
    // Cofactor expansion in double, so that well-conditioned matrices come
    // back exact to float precision.
    double a[16];
    // Flattened row by row, so a[4] is m[1][0].
    for (int i = 0; i < 16; ++i) {
        a[i] = m->m[i / 4][i % 4];
    }
    double inv[16];
    // inv first receives the adjugate, the transposed matrix of cofactors, one column per group of
    // four statements. Entries 0, 4, 8 and 12 are the cofactors of the first row of a.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first row times the first column of the adjugate gives the determinant without further
    // cofactors.
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Stored before the singularity test, so the caller gets the value even when null is returned.
    if (determinant != nullptr) {
        *determinant = static_cast<float>(det);
    }
    // Just an exact zero counts as singular; a tiny determinant still goes through the division.
    // The finite test catches infinities and NaN coming from the input.
    if (det == 0.0 || !std::isfinite(det)) {
        return nullptr;
    }
    for (int i = 0; i < 16; ++i) {
        out->m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    }
    return out;
}

D3dMatrix* d3dx_matrix_scaling(D3dMatrix* out, float x, float y, float z) {
    *out = {};
    // The last diagonal entry stays 1, so w is unchanged.
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
    out->m[3][3] = 1.0f;
    return out;
}

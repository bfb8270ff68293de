/*
 * Carries inverse inertia tensors into world axes and inverts matrices, falling back to zero where
 * no finite inverse exists. Both functions work on local matrices and keep no state.
 */
#include "physics/phys_inertia.h"

#include "platform/Matrix3.h"

#include <cmath>

void phys_world_inverse_inertia(const Matrix3& rotation, const Matrix3& bodyInverse, Matrix3& out) {
    Matrix3 transposed;
    transposed.setTranspose(rotation);
    Matrix3 product;
    product.setProduct(rotation, bodyInverse);
    // Both inputs have been read by now, so out may be the same matrix as either.
    out.setProduct(product, transposed);
}

int phys_invert_or_zero(const Matrix3& a, Matrix3& out) {
    Matrix3 cofactors;
    cofactors.setCofactors(a);
    // Expansion along the first row: a diagonal of 2, 4, 5 gives 40.
    float det = a.m[0][0] * cofactors.m[0][0] + a.m[0][1] * cofactors.m[0][1] +
                a.m[0][2] * cofactors.m[0][2];
    if (det == 0.0f || !std::isfinite(det)) {
        out.setZero();
        for (int r = 0; r < 3; ++r) {
            out.m[r][3] = 0.0f;
        }
        return 0;
    }
    out.setInverse(a);
    for (int r = 0; r < 3; ++r) {
        out.m[r][3] = 0.0f;
    }
    return 1;
}

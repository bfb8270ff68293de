/*
 * Arithmetic on renderer matrices, where a point is a row vector on the left of the matrix.
 * setInverse is built on cofactor, and getRow on the bounds-checked row accessor. setProduct,
 * setInverse and transformPoint finish their sums in locals before writing, so the result may be
 * stored over an operand. setPlacement carries a physics rotation and position over into this
 * convention.
 */
#include "platform/Matrix4.h"

#include "platform/Matrix3.h"
#include "platform/Vector3.h"

void Matrix4::clear() {
    for (auto& line : m) {
        for (float& value : line) {
            value = 0.0f;
        }
    }
}

void Matrix4::setIdentity() {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = i == j ? 1.0f : 0.0f;
        }
    }
}

void Matrix4::getRow(int r, Vector3& out) const {
    const float* values = row(r);
    if (values != nullptr) {
        out.set(values[0], values[1], values[2]);
    }
}

float Matrix4::cofactor(int r, int c) const {
    if (r < 0 || r >= 4 || c < 0 || c >= 4) {
        return 0.0f;
    }
    // si and sj step past the skipped row and column, packing the other nine elements together:
    // for r = 1, rows 0, 2 and 3 land in s as 0, 1 and 2.
    float s[3][3];
    for (int i = 0, si = 0; i < 4; ++i) {
        if (i == r) {
            continue;
        }
        for (int j = 0, sj = 0; j < 4; ++j) {
            if (j != c) {
                s[si][sj++] = m[i][j];
            }
        }
        ++si;
    }
    float minor = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
                  s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                  s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    // The low bit of r xor c is the parity of r + c, which gives the checkerboard of signs: (0, 1)
    // negates, (1, 3) does not.
    return ((r ^ c) & 1) == 0 ? minor : -minor;
}

void Matrix4::transpose() {
    for (int i = 0; i < 4; ++i) {
        // Starting right of the diagonal swaps each pair once; a full loop would swap it back.
        for (int j = i + 1; j < 4; ++j) {
            float t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
    }
}

void Matrix4::scale(float s) {
    for (auto& line : m) {
        for (float& value : line) {
            value *= s;
        }
    }
}

void Matrix4::setProduct(const Matrix4& a, const Matrix4& b) {
    float r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                      a.m[i][3] * b.m[3][j];
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = r[i][j];
        }
    }
}

void Matrix4::transformPoint(const Vector3& p, Vector3& out) const {
    float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    out.set(x, y, z);
}

void Matrix4::setInverse(const Matrix4& a) {
    float c[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            c[i][j] = a.cofactor(i, j);
        }
    }
    // Expansion along row 0 reuses the cofactors, and must come before the loop below, which may
    // overwrite a.
    float det = 0.0f;
    for (int j = 0; j < 4; ++j) {
        det += a.m[0][j] * c[0][j];
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = c[j][i] / det;
        }
    }
}

void Matrix4::setPlacement(const Matrix3& r, const Vector3& p) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The swapped indices turn a column-vector rotation into a row-vector one.
            m[i][j] = r.m[j][i];
        }
        m[i][3] = 0.0f;
    }
    m[3][0] = 10.0f * p.x;
    m[3][1] = 10.0f * p.y;
    m[3][2] = 10.0f * p.z;
    m[3][3] = 1.0f;
}

/*
 * Does rotation and linear algebra on the 3 by 3 part of a matrix whose rows also have a fourth
 * element. Products, cofactors, transposes and inverses are built in a separate Rot and then
 * stored, so the target may also be an operand. Only setCofactors writes the fourth column; the
 * other operations leave it as it was. The angle, quaternion and axis setters build matrices that
 * stand to the left of a column vector.
 */
#include "platform/Matrix3.h"

#include "platform/Matrix4.h"
#include "platform/Quaternion.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"

#include <cmath>

namespace {

// The nine elements of a rotation, worked on apart from the fourth column.
struct Rot {
    float e[3][3];
};

void store(Matrix3& target, const Rot& r) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            target.m[i][j] = r.e[i][j];
        }
    }
}

// Row i of a meets each column of b, so on a column vector b acts first and a second.
Rot product(const Matrix3& a, const Matrix3& b) {
    Rot r;
    for (int i = 0; i < 3; ++i) {
        const float* row = a.m[i];
        r.e[i][0] = row[0] * b.m[0][0] + row[1] * b.m[1][0] + row[2] * b.m[2][0];
        r.e[i][1] = row[0] * b.m[0][1] + row[1] * b.m[1][1] + row[2] * b.m[2][1];
        r.e[i][2] = row[0] * b.m[0][2] + row[1] * b.m[1][2] + row[2] * b.m[2][2];
    }
    return r;
}

// Cofactors of a; cofactor (i, j) is the minor of rows i+1, i+2 and columns
// j+1, j+2 taken cyclically, which carries the sign (-1)^(i+j) by itself.
Rot cofactors(const Matrix3& a) {
    Rot r;
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3;
        int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3;
            int j2 = (j + 2) % 3;
            // For i = 1, j = 0 the rows are 2, 0 and the columns 1, 2: a21 * a02 - a22 * a01,
            // which is already the negated minor.
            r.e[i][j] = a.m[i1][j1] * a.m[i2][j2] - a.m[i1][j2] * a.m[i2][j1];
        }
    }
    return r;
}

// A vector of length zero stays as it is, because dividing it would give NaN.
void normalize_or_keep(float v[3]) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        v[i] /= len;
    }
}

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

void Matrix3::setZero() {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] = 0.0f;
        }
    }
}

void Matrix3::setIdentity() {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] = i == j ? 1.0f : 0.0f;
        }
    }
}

void Matrix3::setRow(int r, const Vector3& v) {
    if (r < 0 || r >= 3) {
        return;
    }
    m[r][0] = v.x;
    m[r][1] = v.y;
    m[r][2] = v.z;
}

void Matrix3::getRow(int r, Vector3& out) const {
    const float* values = row(r);
    // Without such a row, out keeps its old value, as it does in getColumn for a column out of
    // range.
    if (values != nullptr) {
        out.set(values[0], values[1], values[2]);
    }
}

void Matrix3::setColumn(int c, const Vector3& v) {
    if (c < 0 || c >= 3) {
        return;
    }
    m[0][c] = v.x;
    m[1][c] = v.y;
    m[2][c] = v.z;
}

void Matrix3::getColumn(int c, Vector3& out) const {
    if (c < 0 || c >= 3) {
        return;
    }
    out.set(m[0][c], m[1][c], m[2][c]);
}

// Sums the squared element differences and takes no root: identity against zero gives 3.
float Matrix3::distanceSq(const Matrix3& other) const {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float d = m[i][j] - other.m[i][j];
            sum += d * d;
        }
    }
    return sum;
}

void Matrix3::setCofactors(const Matrix3& a) {
    store(*this, cofactors(a));
    for (int i = 0; i < 3; ++i) {
        m[i][3] = 0.0f;
    }
}

void Matrix3::setTranspose(const Matrix3& a) {
    Rot r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.e[i][j] = a.m[j][i];
        }
    }
    store(*this, r);
}

void Matrix3::setInverse(const Matrix3& a) {
    Rot c = cofactors(a);
    // Expands the determinant along row 0, reusing the cofactors just computed.
    float det = a.m[0][0] * c.e[0][0] + a.m[0][1] * c.e[0][1] + a.m[0][2] * c.e[0][2];
    Rot r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The swapped indices transpose the cofactors, and dividing by the determinant gives
            // the inverse, so a must be invertible. For a diagonal of 2, 4, 5 the determinant is
            // 40 and the first element becomes 20 / 40 = 0.5.
            r.e[i][j] = c.e[j][i] / det;
        }
    }
    store(*this, r);
}

// Column 0 keeps its direction, column 2 becomes perpendicular to columns 0 and 1, and column 1 is
// rebuilt from those two. The third column of a is not read, so the result is right-handed
// whatever it held. Columns (2, 0, 0) and (1, 3, 0) give the identity.
void Matrix3::setOrthonormal(const Matrix3& a) {
    float c0[3] = {a.m[0][0], a.m[1][0], a.m[2][0]};
    float c1[3] = {a.m[0][1], a.m[1][1], a.m[2][1]};
    float c2[3];
    cross(c0, c1, c2);
    normalize_or_keep(c0);
    normalize_or_keep(c2);
    // The order c2, c0 matters: swapping the operands would flip column 1 and mirror the result.
    cross(c2, c0, c1);
    normalize_or_keep(c1);
    for (int i = 0; i < 3; ++i) {
        m[i][0] = c0[i];
        m[i][1] = c1[i];
        m[i][2] = c2[i];
    }
}

void Matrix3::scale(float s) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] *= s;
        }
    }
}

void Matrix3::add(const Matrix3& a) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] += a.m[i][j];
        }
    }
}

void Matrix3::setProduct(const Matrix3& a, const Matrix3& b) {
    store(*this, product(a, b));
}

// On a column vector, a acts after the transform already held; with postMultiply it acts before.
void Matrix3::preMultiply(const Matrix3& a) {
    store(*this, product(a, *this));
}

void Matrix3::postMultiply(const Matrix3& a) {
    store(*this, product(*this, a));
}

// The elements are the product of a yaw about y, a pitch about x and a roll about z, in that
// order, so roll reaches a column vector first. Angles are in radians. A yaw of a quarter turn
// alone makes the third column (1, 0, 0), turning z onto x.
void Matrix3::setFromYpr(const Ypr& ypr) {
    float sy = std::sin(ypr.yaw);
    float cy = std::cos(ypr.yaw);
    float sp = std::sin(ypr.pitch);
    float cp = std::cos(ypr.pitch);
    float sr = std::sin(ypr.roll);
    float cr = std::cos(ypr.roll);
    m[0][0] = sy * sp * sr + cy * cr;
    m[0][1] = sy * sp * cr - cy * sr;
    m[0][2] = sy * cp;
    m[1][0] = cp * sr;
    m[1][1] = cp * cr;
    m[1][2] = -sp;
    m[2][0] = cy * sp * sr - sy * cr;
    m[2][1] = cy * sp * cr + sy * sr;
    m[2][2] = cy * cp;
}

// Expects a unit quaternion, since nothing here normalises it. With z = w = 0.7071 and x = y = 0,
// m[0][1] is about -1 and m[1][0] about 1, a quarter turn about z.
void Matrix3::setFromQuaternion(const Quaternion& q) {
    float x = q.x;
    float y = q.y;
    float z = q.z;
    float w = q.w;
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y - z * w);
    m[0][2] = 2.0f * (x * z + y * w);
    m[1][0] = 2.0f * (x * y + z * w);
    m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m[1][2] = 2.0f * (y * z - x * w);
    m[2][0] = 2.0f * (x * z - y * w);
    m[2][1] = 2.0f * (y * z + x * w);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
}

void Matrix3::setFromAxisAngle(float x, float y, float z, float angle) {
    float len = std::sqrt(x * x + y * y + z * z);
    // An axis too short to give a direction leaves the matrix unchanged, so it needs a valid value
    // beforehand.
    if (len < 0.000001f) {
        return;
    }
    x /= len;
    y /= len;
    z /= len;
    float s = std::sin(angle);
    float c = std::cos(angle);
    // Rodrigues' formula: t weights the part along the axis, c the diagonal and s the turning
    // part. It holds only for the unit axis made above.
    float t = 1.0f - c;
    m[0][0] = t * x * x + c;
    m[0][1] = t * x * y - z * s;
    m[0][2] = t * x * z + y * s;
    m[1][0] = t * x * y + z * s;
    m[1][1] = t * y * y + c;
    m[1][2] = t * y * z - x * s;
    m[2][0] = t * x * z - y * s;
    m[2][1] = t * y * z + x * s;
    m[2][2] = t * z * z + c;
}

void Matrix3::setFromRenderMatrix(const Matrix4& a) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The swapped indices transpose the rotation between the two layouts: element (0, 1)
            // comes from (1, 0). The fourth row and column of a are not read.
            m[i][j] = a.m[j][i];
        }
    }
}

#pragma once

struct Matrix4;
struct Quaternion;
struct Vector3;
struct Ypr;

// A rotation acting on column vectors (v' = M v), stored as three rows of four
// floats. Elements m[r][c] with r, c from 0 to 2 are the rotation; a placement
// (a "3x4" matrix) keeps its translation in the fourth column. The 3x3
// operations neither read nor write the fourth column unless they say so.
// Every operation may be given this matrix as its operand: results are built in
// temporaries first.
struct Matrix3 {
    float m[3][4];

    void setZero();
    void setIdentity();

    // The row accessor Matrix4 shares: the four floats of row r (0 to 2), or
    // null for any other r.
    const float* row(int r) const { return r >= 0 && r < 3 ? m[r] : nullptr; }
    // Row r (0 to 2) from or into v; any other r changes nothing.
    void setRow(int r, const Vector3& v);
    void getRow(int r, Vector3& out) const;
    // Column c (0 to 2), that is one axis of the rotated frame; any other c
    // changes nothing.
    void setColumn(int c, const Vector3& v);
    void getColumn(int c, Vector3& out) const;

    // Sum of the squared differences of the nine elements.
    float distanceSq(const Matrix3& other) const;

    // The cofactor matrix of a; the fourth column becomes 0.
    void setCofactors(const Matrix3& a);
    void setTranspose(const Matrix3& a);
    // Cofactors of a divided by its determinant, transposed. A singular a is
    // not detected: the result is then infinite or NaN.
    void setInverse(const Matrix3& a);
    // A right-handed orthonormal frame from a: column 0 keeps the direction of
    // a's column 0, column 2 is normal to a's columns 0 and 1.
    void setOrthonormal(const Matrix3& a);

    void scale(float s);
    void add(const Matrix3& a);
    // this = a b
    void setProduct(const Matrix3& a, const Matrix3& b);
    // this = a this
    void preMultiply(const Matrix3& a);
    // this = this a
    void postMultiply(const Matrix3& a);

    // Ry(yaw) Rx(pitch) Rz(roll).
    void setFromYpr(const Ypr& ypr);
    // The rotation of q, which is taken to be of unit length.
    void setFromQuaternion(const Quaternion& q);
    // Rotation by angle about the axis (x, y, z), normalised here; an axis
    // shorter than 0.000001 leaves the matrix as it was.
    void setFromAxisAngle(float x, float y, float z, float angle);
    // The transpose of the upper-left 3x3 of a renderer matrix (row vectors).
    void setFromRenderMatrix(const Matrix4& a);
};

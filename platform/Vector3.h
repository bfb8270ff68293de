#pragma once

struct Matrix3;

// A point or a direction in 32-bit floats. World axes: y is up; the local -Z
// axis of an orientation is its forward direction. A plain value: every
// operation that takes vectors computes into temporaries first, so this may be
// one of its operands.
struct Vector3 {
    float x;
    float y;
    float z;

    void set(float nx, float ny, float nz);
    void setZero();
    float length() const;
    // Divides by the length in place; a zero vector stays zero.
    void normalize();
    void scale(float s);
    void setScaled(const Vector3& v, float s);
    void add(const Vector3& v);
    // this += k v
    void addScaled(const Vector3& v, float k);
    // this = a x b
    void setCross(const Vector3& a, const Vector3& b);
    // this = M v with the rotation part of m (a placement's translation is ignored).
    void setRotated(const Matrix3& m, const Vector3& v);
    // this = transpose(M) v: a world-axes vector expressed in m's own axes.
    void setInverseRotated(const Matrix3& m, const Vector3& v);
};

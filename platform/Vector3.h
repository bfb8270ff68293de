#pragma once

#include "platform/Matrix3.h"

#include <cmath>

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

// The operations are small and sit in the physics engine's inner loops: they
// are defined here so that every caller inlines them.

inline void Vector3::set(float nx, float ny, float nz) {
    x = nx;
    y = ny;
    z = nz;
}

inline void Vector3::setZero() {
    set(0.0f, 0.0f, 0.0f);
}

inline float Vector3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

inline void Vector3::normalize() {
    float len = length();
    if (len == 0.0f) {
        return;
    }
    x /= len;
    y /= len;
    z /= len;
}

inline void Vector3::scale(float s) {
    x *= s;
    y *= s;
    z *= s;
}

inline void Vector3::setScaled(const Vector3& v, float s) {
    set(v.x * s, v.y * s, v.z * s);
}

inline void Vector3::add(const Vector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
}

inline void Vector3::addScaled(const Vector3& v, float k) {
    x += k * v.x;
    y += k * v.y;
    z += k * v.z;
}

inline void Vector3::setCross(const Vector3& a, const Vector3& b) {
    float cx = a.y * b.z - a.z * b.y;
    float cy = a.z * b.x - a.x * b.z;
    float cz = a.x * b.y - a.y * b.x;
    set(cx, cy, cz);
}

inline void Vector3::setRotated(const Matrix3& m, const Vector3& v) {
    float rx = m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z;
    float ry = m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z;
    float rz = m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z;
    set(rx, ry, rz);
}

inline void Vector3::setInverseRotated(const Matrix3& m, const Vector3& v) {
    float rx = m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z;
    float ry = m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z;
    float rz = m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z;
    set(rx, ry, rz);
}

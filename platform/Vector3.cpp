/*
 * Does component arithmetic on three floats, writing each result into the vector itself. Products
 * that mix components are finished before set stores them, so an operand may be the destination.
 */
#include "platform/Vector3.h"

#include "platform/Matrix3.h"

#include <cmath>

void Vector3::set(float nx, float ny, float nz) {
    x = nx;
    y = ny;
    z = nz;
}

void Vector3::setZero() {
    set(0.0f, 0.0f, 0.0f);
}

float Vector3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void Vector3::normalize() {
    // Taken once, before x changes: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    float len = length();
    if (len == 0.0f) {
        return;
    }
    x /= len;
    y /= len;
    z /= len;
}

void Vector3::scale(float s) {
    x *= s;
    y *= s;
    z *= s;
}

void Vector3::setScaled(const Vector3& v, float s) {
    set(v.x * s, v.y * s, v.z * s);
}

void Vector3::add(const Vector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
}

void Vector3::addScaled(const Vector3& v, float k) {
    x += k * v.x;
    y += k * v.y;
    z += k * v.z;
}

// Right-handed: (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
void Vector3::setCross(const Vector3& a, const Vector3& b) {
    float cx = a.y * b.z - a.z * b.y;
    float cy = a.z * b.x - a.x * b.z;
    float cz = a.x * b.y - a.y * b.x;
    set(cx, cy, cz);
}

void Vector3::setRotated(const Matrix3& m, const Vector3& v) {
    float rx = m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z;
    float ry = m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z;
    float rz = m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z;
    set(rx, ry, rz);
}

// Reads m by columns where setRotated reads it by rows. The transpose undoes the rotation only
// while the axes of m are orthonormal.
void Vector3::setInverseRotated(const Matrix3& m, const Vector3& v) {
    float rx = m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z;
    float ry = m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z;
    float rz = m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z;
    set(rx, ry, rz);
}

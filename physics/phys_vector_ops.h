#pragma once

#include "platform/Matrix3.h"
#include "platform/Vector3.h"

// Value forms of the vector operations the contact code writes as formulas.

inline float phys_dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3 phys_sub(const Vector3& a, const Vector3& b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vector3 phys_scaled(const Vector3& v, float k) {
    return Vector3{v.x * k, v.y * k, v.z * k};
}

inline Vector3 phys_cross(const Vector3& a, const Vector3& b) {
    Vector3 out;
    out.setCross(a, b);
    return out;
}

inline float phys_axis(const Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Moves a point given in a body's axes by offset along a world normal: from a
// core onto its surface (the normal side's body moves in, the other out).
inline void phys_offset_along_normal(Vector3& point, const Matrix3& rotation, const Vector3& normal,
                                     float offset) {
    Vector3 n;
    n.setInverseRotated(rotation, normal);
    point.addScaled(n, offset);
}

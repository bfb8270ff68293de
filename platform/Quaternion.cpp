/*
 * Quaternion arithmetic and conversions from and to Euler angles and from matrices. Both
 * setFromMatrix overloads hand their rows to setFromRows, and multiply and invert reuse the
 * two-operand forms with this object as input. Products and interpolation do not rescale, so a
 * drift in length stays until normalize is called.
 */
#include "platform/Quaternion.h"

#include "platform/Matrix3.h"
#include "platform/Matrix4.h"
#include "platform/Vector3.h"

#include <cmath>

void Quaternion::set(const Vector3& xyz, float nw) {
    x = xyz.x;
    y = xyz.y;
    z = xyz.z;
    w = nw;
}

void Quaternion::setIdentity() {
    x = 0.0f;
    y = 0.0f;
    z = 0.0f;
    w = 1.0f;
}

void Quaternion::scale(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
}

void Quaternion::setScaled(const Quaternion& q, float s) {
    x = q.x * s;
    y = q.y * s;
    z = q.z * s;
    w = q.w * s;
}

void Quaternion::setSum(const Quaternion& a, const Quaternion& b) {
    x = a.x + b.x;
    y = a.y + b.y;
    z = a.z + b.z;
    w = a.w + b.w;
}

void Quaternion::normalize() {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len == 0.0f) {
        setIdentity();
        return;
    }
    scale(1.0f / len);
}

void Quaternion::setInverse(const Quaternion& q) {
    // The squared length is taken before anything is written, and each line below reads just the
    // component it replaces, so q may be this object.
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    x = -q.x / n;
    y = -q.y / n;
    z = -q.z / n;
    w = q.w / n;
}

void Quaternion::invert() {
    setInverse(*this);
}

void Quaternion::setProduct(const Quaternion& a, const Quaternion& b) {
    // Each component needs all four of both operands, so none is stored until the last is
    // computed.
    float rx = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    float ry = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    float rz = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    float rw = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    x = rx;
    y = ry;
    z = rz;
    w = rw;
}

void Quaternion::multiply(const Quaternion& q) {
    setProduct(*this, q);
}

void Quaternion::setFromEuler(float a, float b, float c) {
    // Half angles go into the expanded product of three single-axis quaternions. With b = c = 0 it
    // reduces to (-sin(a/2), 0, 0, cos(a/2)).
    float sa = std::sin(a * 0.5f);
    float ca = std::cos(a * 0.5f);
    float sb = std::sin(b * 0.5f);
    float cb = std::cos(b * 0.5f);
    float sc = std::sin(c * 0.5f);
    float cc = std::cos(c * 0.5f);
    x = ca * sb * sc - sa * cb * cc;
    y = -ca * sb * cc - sa * cb * sc;
    z = sa * sb * cc - ca * cb * sc;
    w = ca * cb * cc + sa * sb * sc;
}

void Quaternion::getEuler(float& a, float& b, float& c) const {
    float n = x * x + y * y + z * z + w * w;
    // Dividing by the squared length makes the angles independent of scale; a zero quaternion
    // gives f = 0 and three zero angles.
    float f = n > 0.0f ? 2.0f / n : 0.0f;
    float m01 = f * (x * y - w * z);
    float m00 = 1.0f - f * (y * y + z * z);
    // h is the magnitude of the cosine of b. Being non-negative, it keeps b between -pi/2 and
    // pi/2.
    float h = std::sqrt(m01 * m01 + m00 * m00);
    b = std::atan2(-f * (x * z + w * y), h);
    // Near h = 0 both arguments for c vanish, and their quotient would be rounding noise.
    if (h > 0.000001f) {
        a = std::atan2(f * (y * z - w * x), 1.0f - f * (x * x + y * y));
        c = std::atan2(m01, m00);
        return;
    }
    c = 0.0f;
    a = std::atan2(-f * (y * z + w * x), 1.0f - f * (x * x + z * z));
}

void Quaternion::setFromMatrix(const Matrix3& m) {
    setFromRows(m.row(0), m.row(1), m.row(2));
}

void Quaternion::setFromMatrix(const Matrix4& m) {
    setFromRows(m.row(0), m.row(1), m.row(2));
}

void Quaternion::setFromRows(const float* r0, const float* r1, const float* r2) {
    const float* m[3] = {r0, r1, r2};
    float t = m[0][0] + m[1][1] + m[2][2];
    // For a rotation t + 1 is 4 w squared, so a positive t keeps the divisor above 1. The identity
    // has t = 3, s = 2 and w = 1.
    if (t > 0.0f) {
        float s = std::sqrt(t + 1.0f);
        w = s * 0.5f;
        s = 0.5f / s;
        x = (m[2][1] - m[1][2]) * s;
        y = (m[0][2] - m[2][0]) * s;
        z = (m[1][0] - m[0][1]) * s;
        return;
    }
    // Otherwise start from the largest diagonal element, which marks the largest of x, y and z and
    // keeps the divisor away from 0. A half turn about X has diagonal 1, -1, -1: i = 0, s = 2, x =
    // 1.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i]) {
        i = 2;
    }
    // j and k follow i cyclically, so one set of formulas serves the three cases: i = 2 gives j =
    // 0 and k = 1.
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
    float q[3];
    q[i] = s * 0.5f;
    if (s != 0.0f) {
        s = 0.5f / s;
    }
    w = (m[k][j] - m[j][k]) * s;
    q[j] = (m[j][i] + m[i][j]) * s;
    q[k] = (m[k][i] + m[i][k]) * s;
    x = q[0];
    y = q[1];
    z = q[2];
}

void Quaternion::setSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    // b and -b are the same rotation; a negative cosine means that -b is nearer, so b's weight is
    // negated below.
    if (cosine < 0.0f) {
        sign = -1.0f;
        cosine = -cosine;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Below an angle of about 0.014 radians the sine divisor nears 0 and the linear weights stand.
    // A cosine rounded above 1 also stays out of acos this way.
    if (1.0f - cosine > 0.0001f) {
        float theta = std::acos(cosine);
        float st = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / st;
        wb = std::sin(t * theta) / st;
    }
    wb *= sign;
    float rx = wa * a.x + wb * b.x;
    float ry = wa * a.y + wb * b.y;
    float rz = wa * a.z + wb * b.z;
    float rw = wa * a.w + wb * b.w;
    x = rx;
    y = ry;
    z = rz;
    w = rw;
}

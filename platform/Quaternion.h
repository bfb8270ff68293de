#pragma once

struct Matrix3;
struct Matrix4;
struct Vector3;

// A rotation as {x, y, z, w}; the identity is (0, 0, 0, 1), and the rotation
// by a about X is (sin(a/2), 0, 0, cos(a/2)). Every operation may be given this
// quaternion as its operand.
struct Quaternion {
    float x;
    float y;
    float z;
    float w;

    void set(const Vector3& xyz, float nw);
    void setIdentity();
    void scale(float s);
    void setScaled(const Quaternion& q, float s);
    void setSum(const Quaternion& a, const Quaternion& b);
    // Divides by the length; a zero quaternion becomes the identity.
    void normalize();
    // The conjugate of q divided by its squared length. A zero q is not
    // detected: the result is then infinite or NaN.
    void setInverse(const Quaternion& q);
    void invert();
    // The Hamilton product a b.
    void setProduct(const Quaternion& a, const Quaternion& b);
    // this = this q
    void multiply(const Quaternion& q);

    // qx(-a) qy(-b) qz(-c).
    void setFromEuler(float a, float b, float c);
    // The angles that setFromEuler turns back into this rotation. Near
    // b = +-pi/2 (gimbal lock) c is 0 and a carries the whole remaining turn.
    void getEuler(float& a, float& b, float& c) const;

    // The rotation of m's upper-left 3x3, read through the rows both matrix
    // types share; m is taken to be a rotation.
    void setFromMatrix(const Matrix3& m);
    void setFromMatrix(const Matrix4& m);
    // The rotation of the three rows r0, r1, r2 of four floats each.
    void setFromRows(const float* r0, const float* r1, const float* r2);

    // Spherical interpolation from a (t = 0) to b (t = 1) along the shorter
    // arc; the result is not normalised again.
    void setSlerp(const Quaternion& a, const Quaternion& b, float t);
};

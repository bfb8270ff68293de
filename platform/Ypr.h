#pragma once

struct Matrix3;
struct Vector3;

// An orientation as yaw (about y), pitch (about x) and roll (about z), in
// radians; Matrix3::setFromYpr builds it as Ry(yaw) Rx(pitch) Rz(roll).
struct Ypr {
    float yaw;
    float pitch;
    float roll;

    void set(float y, float p, float r);
    // The angles of rotation m; building a matrix from them again gives m back.
    void setFromMatrix(const Matrix3& m);
    // The orientation whose local -Z axis points along d, with roll 0. A
    // vertical d gives yaw 0 and pitch +pi/2 (dy > 0) or -pi/2.
    void setFromDirection(const Vector3& d);
};

#pragma once

struct Matrix3;
struct Vector3;

// The renderer's matrix: four rows of four floats in the row-vector convention
// (v' = v M, translation in row 3). Renderer units are decimetres, ten times
// the physics units. Every operation may be given this matrix as its operand.
struct Matrix4 {
    float m[4][4];

    // All sixteen elements 0.
    void clear();
    void setIdentity();
    // The row accessor Matrix3 shares: the four floats of row r (0 to 3), or
    // null for any other r.
    const float* row(int r) const { return r >= 0 && r < 4 ? m[r] : nullptr; }
    // The first three floats of row r (0 to 3; row 3 is the translation); any
    // other r changes nothing.
    void getRow(int r, Vector3& out) const;
    // The signed 3x3 minor of (row, column): positive when row xor column is
    // even. Outside 0 to 3 it is 0.
    float cofactor(int r, int c) const;
    void transpose();
    // All sixteen elements.
    void scale(float s);
    // this = a b: in the row-vector convention, a applied first, then b.
    void setProduct(const Matrix4& a, const Matrix4& b);
    // The point (p, 1) times this matrix, the fourth component dropped.
    void transformPoint(const Vector3& p, Vector3& out) const;
    // Every cofactor of a divided by a's determinant, transposed. A singular a
    // is not detected: the result is then infinite or NaN.
    void setInverse(const Matrix4& a);
    // Rows 0 to 2 are the columns of rotation r (the x, y and z axes) with 0 in
    // the fourth place; row 3 is (10 px, 10 py, 10 pz, 1). This is where
    // physics positions in metres become renderer positions in decimetres.
    void setPlacement(const Matrix3& r, const Vector3& p);
};

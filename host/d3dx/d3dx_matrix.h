#pragma once

#include "host/d3d8/d3d8_draw_types.h"

// The matrix helpers of the utility library, in Direct3D's row-vector form.
// Each writes out and returns it; out may be one of the operands.

// a then b: v (a b).
D3dMatrix* d3dx_matrix_multiply(D3dMatrix* out, const D3dMatrix* a, const D3dMatrix* b);

// Right-handed perspective with depth 0 at zNear and 1 at zFar: x scale
// cot(fovY / 2) / aspect, y scale cot(fovY / 2), m[2][2] = zFar / (zNear -
// zFar), m[2][3] = -1, m[3][2] = zNear zFar / (zNear - zFar).
D3dMatrix* d3dx_matrix_perspective_fov_rh(D3dMatrix* out, float fovY, float aspect, float zNear,
                                          float zFar);

// Right-handed orthographic projection of a width x height box, depth 0 at
// zNear and 1 at zFar.
D3dMatrix* d3dx_matrix_ortho_rh(D3dMatrix* out, float width, float height, float zNear, float zFar);

// The inverse of m, and its determinant into *determinant when asked; null
// (out untouched) when m is singular.
D3dMatrix* d3dx_matrix_inverse(D3dMatrix* out, float* determinant, const D3dMatrix* m);

// Scaling by x, y and z along the axes.
D3dMatrix* d3dx_matrix_scaling(D3dMatrix* out, float x, float y, float z);

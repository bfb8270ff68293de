#pragma once

struct Matrix3;

// Inertia helpers shared by definitions, states and the integrator.

// out = rotation x bodyInverse x rotation transposed: an inverse inertia
// tensor carried from body axes into world axes.
void phys_world_inverse_inertia(const Matrix3& rotation, const Matrix3& bodyInverse, Matrix3& out);

// out = the inverse of a when its determinant is finite and not zero, else the
// zero matrix: a body that cannot turn about some axis (a zero row in its
// inverse inertia) has no finite inertia, and zero keeps every product finite.
// The fourth column of out becomes 0. Result: 1 when inverted, 0 when zeroed.
int phys_invert_or_zero(const Matrix3& a, Matrix3& out);

#pragma once

#include "platform/Vector3.h"

#include <cstdint>

struct InstanceTriangle;

// Geometric tests of segments against single triangles, shared by the
// triangle-mesh collision and the ray casts.

// The edges of one triangle as the sphere pre-test reads them: corners v,
// edges e0 = v1 - v0, e1 = v2 - v1, e2 = v0 - v2, the unit normal n, the side
// normals s_k = e_k x n (pointing out of the triangle, not normalised) and
// the squared edge lengths.
struct TriangleEdges {
    Vector3 v[3];
    Vector3 e[3];
    Vector3 n;
    Vector3 s[3];
    float lengths[3];

    void build(const Vector3* vertices, const InstanceTriangle& triangle);
};

// The conservative pre-test of a sphere against a triangle: false only when
// the sphere certainly misses it (beyond the plane, beyond an edge or beyond
// a corner by more than the radius).
bool phys_sphere_near_triangle(const Vector3& centre, float radius, const TriangleEdges& edges);

// The two axes (0 x, 1 y, 2 z) of the plane a triangle of normal n is
// projected onto: the two other than the normal's dominant axis.
void phys_projection_axes(const Vector3& n, int* first, int* second);

// Whether X lies in the triangle v0, v1, v2 when projected onto the axes of
// normal n: its coordinates (a, b) along v1 - v0 and v2 - v0 satisfy a in
// [0, 1], b >= 0 and a + b <= 1. A projected triangle without area holds
// nothing.
bool phys_point_in_triangle(const Vector3& x, const Vector3& v0, const Vector3& v1,
                            const Vector3& v2, const Vector3& n);

// Where the segment from a to b crosses a static triangle (its corners index
// vertices, in world coordinates) from behind to the front: the fraction from
// a, and the crossing point in *hit when hit is given; 0 when it does not
// cross. A segment lying within 0.02 of the plane hits where it enters the
// projected triangle.
float phys_segment_triangle(const Vector3* vertices, const InstanceTriangle& triangle,
                            const Vector3& a, const Vector3& b, Vector3* hit);

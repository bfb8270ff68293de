#pragma once

#include "platform/Vector3.h"

struct Matrix3;

// Crash dents: a cube of edge 5 x size centred on the impact point, in which
// points move along the displacement by a weight that is 1 at the centre and
// falls to 0 on the sphere inscribed in the cube (and stays 0 beyond it).
// The scale is 10 for render meshes (decimetres) and 1 for physics points
// (metres); impact point, size and direction are always given in metres.
// Pure functions of their arguments, callable from any thread.
struct DentParams {
    Vector3 minimum;      // the cube's corner, in the scaled units
    Vector3 maximum;      // minimum + extent
    Vector3 extent;       // 5 x scale x size per axis
    Vector3 displacement; // -scale x direction
    int mode;
    // 0 when the cube has no volume (size 0 or not finite): nothing dents.
    int active;
};

// Builds the parameters of one impact. Result params->active: 0 for a size
// of 0 or one that is not finite, and every point then counts as outside.
int res_dent_params(const Vector3& impact, float size, const Vector3& direction, int mode,
                    DentParams* params, float scale);
// The box coordinates t of point ((p - minimum) / extent per axis, 0 to 1
// inside the cube) written to *t; result the weight (1 - sqrt(q))^2 with
// q = sum of (2 t - 1)^2 clamped to 1. A point outside the cube (any t not
// within 0 to 1, or not a number) weighs 0.
float res_dent_falloff(Vector3* t, const Vector3& point, const DentParams& params);
// Moves a vertex (position and normal, in the parameters' units) inside the
// cube and bends its normal with the surface: result 1; a vertex outside
// changes nothing and gives 0. The normal is not normalised again.
int res_dent_vertex(Vector3* position, Vector3* normal, const DentParams& params);
// Moves one point given in metres (scale 1) and, when frame is given, bends
// its columns 0 and 1 with the surface (column c becomes c + w(p + 0.01 c)
// x displacement, p as it was before it moved) and orthonormalises it.
// Result the strength 1 - |t - (0.5, 0.5, 0.5)| inside the cube; 0 outside
// (or for a dent without volume), with point and frame unchanged.
float res_dent_point(Vector3* point, Matrix3* frame, const Vector3& impact, float size,
                     const Vector3& direction, int mode);

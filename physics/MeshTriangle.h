#pragma once

#include "platform/Vector3.h"

#include <cstdint>

// One face of a collision mesh or of a polyhedron's source: the corner count (3
// for triangles, 4 for a box's quads), the corner vertex indices in
// counter-clockwise order seen from outside, and the unit normal. A triangle
// leaves corners[3] unset; a quad's normal is not read by the polyhedron builder.
struct MeshTriangle {
    uint32_t cornerCount;
    uint32_t corners[4];
    Vector3 normal;
};
static_assert(sizeof(MeshTriangle) == 32);

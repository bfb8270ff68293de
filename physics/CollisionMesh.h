#pragma once

#include "physics/MeshTriangle.h"
#include "platform/Vector3.h"

// The triangle mesh of a mesh-shaped collision shape, in metres and body axes:
// the vertex positions, the triangles (corner count 3, corner indices into the
// whole vertex array, unit normal), per triangle the texture coordinates of its
// three corners (u0, v0, u1, v1, u2, v2), and the axis-aligned box of the
// vertices (half extents and centre) with the bounding radius about the origin.
// The arrays come from sys_alloc; phys_mesh_free gives them back.
struct CollisionMesh {
    int vertexCount = 0;
    Vector3* vertices = nullptr;
    int triangleCount = 0;
    MeshTriangle* triangles = nullptr;
    float* triangleUv = nullptr;
    Vector3 halfExtents = {0, 0, 0};
    Vector3 coreOffset = {0, 0, 0};
    float boundingRadius = 0;
};

// Frees the three arrays and zeroes the counts; the box stays.
void phys_mesh_free(CollisionMesh& mesh);

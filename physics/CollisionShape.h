#pragma once

#include "physics/Polyhedron.h"
#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"

struct MeshTriangle;

// Shape types. A shape is a convex core swept by sweptRadius, or a triangle mesh.
enum ShapeType {
    SHAPE_NONE = 0,
    SHAPE_SPHERE = 1,    // radius; the core is a point
    SHAPE_CAPSULE_X = 2, // halfLength along x; the radius is sweptRadius
    SHAPE_CAPSULE_Y = 3,
    SHAPE_CAPSULE_Z = 4,
    SHAPE_BOX = 5,  // boxHalfExtents
    SHAPE_HULL = 6, // the convex hull of a mesh file
    SHAPE_MESH = 7, // the triangles of a mesh file
};

// The collision geometry and surface values of a body definition. A shape is
// owned either by the one definition created with it or by a shape resource
// that definitions share; definitions hold it through a TrackedPtr, which the
// shape clears when it dies. The size values are typed by the shape type: the
// fields of other types stay zero.
//
// Memory: vertices, triangles and meshExtra are blocks of sys_alloc; materials
// is an array of new[]. clear frees the core, meshExtra and materials but only
// forgets vertices and triangles, which their owner frees first (freeMesh). A
// hull's core uses the vertex array in place, so the array lives as long as
// the core.
class CollisionShape : public TrackedTarget {
public:
    // Every field zero (friction and restitution too).
    CollisionShape() = default;
    // Runs clear.
    ~CollisionShape();
    CollisionShape(const CollisionShape&) = delete;
    CollisionShape& operator=(const CollisionShape&) = delete;

    int type = SHAPE_NONE;
    // A sphere about the body origin that holds the whole shape.
    float boundingRadius = 0.0f;
    // The shape is every point within this distance of its core.
    float sweptRadius = 0.0f;
    // Set for compound boxes; a mesh shape's vertex box.
    Vector3 halfExtents = {};
    // The convex core: a point (sphere), a segment (capsules), a box, the
    // triangles of a hull; empty for the other types.
    Polyhedron core;
    // Offset of the core from the body origin (mesh centroid, compound centre).
    Vector3 coreOffset = {};
    float friction = 0.0f;
    // A second surface coefficient; wheels use it as a rolling drag.
    float surfaceDrag = 0.0f;
    float restitution = 0.0f;
    float volume = 0.0f;
    // Material sub-records of a mesh, selected by a triangle's material index;
    // their friction, surfaceDrag and restitution matter.
    int materialCount = 0;
    CollisionShape* materials = nullptr;

    // SHAPE_SPHERE
    float radius = 0.0f;
    // SHAPE_CAPSULE_X to SHAPE_CAPSULE_Z: the core segment runs from -halfLength
    // to +halfLength along the axis.
    float halfLength = 0.0f;
    // SHAPE_BOX
    Vector3 boxHalfExtents = {};
    // SHAPE_HULL and SHAPE_MESH: vertexCount vertices in metres and body axes,
    // triangleCount triangles (corner count 3, corner indices into the whole
    // vertex array, unit normal) and, per triangle, the texture coordinates of
    // its three corners (u0, v0, u1, v1, u2, v2).
    int vertexCount = 0;
    Vector3* vertices = nullptr;
    int triangleCount = 0;
    MeshTriangle* triangles = nullptr;
    float* meshExtra = nullptr;

    // Releases what the shape holds: clears the core, forgets the mesh arrays,
    // frees meshExtra, clears every material sub-record (last to first) and
    // frees the array, then clears every TrackedPtr to the shape. Safe to run
    // twice.
    void clear();
    // Clears the core (which may point into the vertices), frees the three
    // mesh arrays and zeroes the counts, whatever the type: for the owner of
    // the arrays.
    void freeMesh();
};

#pragma once

#include "physics/MeshTriangle.h"
#include "platform/Vector3.h"

#include <cstdint>

struct PolyFeature;

enum {
    POLY_VERTEX = 1,
    POLY_EDGE = 2,
    POLY_FACE = 3,
};

// One neighbour of a feature and the plane that separates the two features'
// Voronoi regions: a point p belongs to the owning feature's side when
// (p - *planePoint) . planeNormal is at least 0, towards the neighbour when it
// is below 0. The plane point lies in the polyhedron's vertex array.
struct PolyNeighbour {
    PolyFeature* feature;
    const Vector3* planePoint;
    Vector3 planeNormal;
};

// A vertex, edge or face of a polyhedron. point is the vertex itself, an edge's
// first end or a face's first corner; vector is zero for a vertex, an edge's
// unit direction from its first end to its second, a face's unit outward
// normal. An edge's neighbours are its two end vertices (first end, then second
// end), then its faces; a face's neighbours are its edges in corner order; a
// vertex's are its edges.
struct PolyFeature {
    int type;
    const Vector3* point;
    Vector3 vector;
    int neighbourCount;
    int neighbourCapacity;
    PolyNeighbour* neighbours;
};

// The convex core of a collision shape: the feature graph the closest-feature
// tracker walks. Built once per shape and cleared with its owner. Features are
// addressed by pointer from caches and contacts, so a polyhedron must not be
// rebuilt while anything refers to its features. Not copyable; the destructor
// clears.
class Polyhedron {
public:
    // ownership bits
    static constexpr uint32_t OWNS_FEATURES = 0x1;
    static constexpr uint32_t OWNS_VERTICES = 0x2;
    // The result of a build that ran out of feature slots (a face set that is
    // not a closed surface of the assumed size) or met a face it cannot hold.
    static constexpr int BUILD_OVERFLOW = 4;

    Polyhedron() = default;
    Polyhedron(const Polyhedron&) = delete;
    Polyhedron& operator=(const Polyhedron&) = delete;
    ~Polyhedron() { clear(); }

    // Builds from faces over a vertex array that is used in place (not owned).
    // Capacity: vertices + faces + faces * 3 / 2 edges (5 edges for 4 vertices
    // with 2 faces). Vertices and edges are matched by vertex index, never by
    // position. Result 0, or BUILD_OVERFLOW with the features built so far in
    // place; a face whose corner count is not 3 or 4, or which names a vertex
    // outside the array, also gives BUILD_OVERFLOW.
    int buildFromTriangles(int count, const Vector3* positions, int faceCount,
                           const MeshTriangle* faces);
    // The same with room for exactly capacity features, for face sets over a
    // few vertices of a large shared array.
    int buildFromTriangles(int count, const Vector3* positions, int faceCount,
                           const MeshTriangle* faces, int capacity);
    // The box with half extents a, b, c (8 owned vertices, 26 features).
    void buildBox(float a, float b, float c);
    // The same box between two corners.
    void buildFromBounds(const Vector3& minimum, const Vector3& maximum);
    // One owned vertex at the origin and its vertex feature.
    void buildPoint();
    // Owned vertices p and q; features vertex p, vertex q, edge.
    void buildSegment(const Vector3& p, const Vector3& q);
    // Frees what the ownership bits say is owned and zeroes every field.
    void clear();

    int vertexCount = 0;
    const Vector3* vertices = nullptr;
    int featureCount = 0;
    int featureCapacity = 0;
    PolyFeature* features = nullptr;
    uint32_t ownership = 0;

private:
    int buildFaces(int capacity, int faceCount, const MeshTriangle* faces);
    void buildBoxCorners(const Vector3* corners);
};

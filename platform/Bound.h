#pragma once

#include "platform/Vector3.h"

// Modes of a Bound; their names in resource descriptions are "sphere", "AABB",
// "#INF" and "planes".
enum BoundMode {
    BOUND_SPHERE = 0, // extent.x is the radius
    BOUND_AABB = 1,   // extent holds the half extents along x, y, z
    BOUND_INF = 2,    // everything: no volume
    BOUND_PLANES = 3,
};

// Results of Bound::classifySphere and Bound::classifyBox.
enum BoundClass {
    BOUND_UNKNOWN = 0,  // this bound is neither a sphere nor a box
    BOUND_DISJOINT = 1, // no common point
    BOUND_CROSSING = 2, // may intersect
    BOUND_INSIDE = 4,   // this bound lies wholly inside the tested volume
    BOUND_HOLDS = 8,    // the tested volume lies wholly inside this bound
};

// The bounding volume of an instance in the resource tree. A parent merges its
// children's bounds into its own, so that the tree can be searched by volume.
// Classification is conservative: 1, 4 and 8 are only answered when they are
// certain, anything in doubt is 2.
struct Bound {
    int mode;
    Vector3 center;
    Vector3 extent;

    // Grow this bound to enclose the other volume. Everything and planes bounds
    // never change.
    void mergeSphere(const Vector3& c, float r);
    void mergeBox(const Vector3& c, const Vector3& h);
    // A sphere or box is merged as above; an everything bound makes this bound
    // everything; a planes bound changes nothing.
    void merge(const Bound& other);

    // Classify a volume against this bound (BoundClass).
    int classifySphere(const Vector3& c, float r) const;
    int classifyBox(const Vector3& c, const Vector3& e) const;
};

#pragma once

#include <cmath>

class Pedestrian;

// A direction or offset in the ground plane (x, z) of a walk network.
struct WalkVector {
    float x = 0.0f;
    float z = 0.0f;
};

inline float walk_dot(WalkVector a, WalkVector b) {
    return a.x * b.x + a.z * b.z;
}

inline float walk_length(WalkVector v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// v scaled to length 1; v itself when it is not longer than least.
inline WalkVector walk_unit(WalkVector v, float least) {
    float length = walk_length(v);
    if (length <= least) {
        return v;
    }
    return {v.x / length, v.z / length};
}

// Kinds of what a pedestrian takes into account, as kind() answers them and
// the force table is keyed by.
enum WalkElementKind {
    WALK_PEDESTRIAN = 1,
    WALK_WALL = 21,
    WALK_DOORWAY = 22,
};

// Something a pedestrian keeps its distance from: another pedestrian or an
// edge of a walk network.
class WalkElement {
public:
    virtual ~WalkElement() = default;
    // The squared gap between the asking pedestrian and this element, with
    // the vector from the pedestrian towards the element's nearest point
    // (its length is the gap) and the element's velocity. Positions are
    // compared in this element's network coordinates.
    virtual float distanceTo(const Pedestrian& asking, WalkVector* vector,
                             WalkVector* velocity) const = 0;
    // A WalkElementKind.
    virtual int kind() const = 0;
};

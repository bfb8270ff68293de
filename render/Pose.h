#pragma once

#include "platform/Quaternion.h"
#include "platform/Vector3.h"

// One bone of a pose: its blend weight, its rotation relative to the parent,
// the three angles the IK solver works on (about x, y and z, as
// Quaternion::setFromEuler takes them) and its position in the parent's
// space (render units).
struct PoseBone {
    float weight;
    Quaternion rotation;
    float angles[3];
    Vector3 position;
};

// A rotation, position and weight per bone of a skeleton: what clips sample
// into and blends combine. Owns its bone array. Game thread.
class Pose {
public:
    Pose() = default;
    ~Pose() { release(); }
    Pose(const Pose&) = delete;
    Pose& operator=(const Pose&) = delete;

    // count zeroed bones in place of the old ones; 0 when they cannot be had
    // (the pose is then empty).
    int allocate(int count);
    // Every bone's weight becomes w.
    void setWeights(float w);
    // Frees the bones.
    void release();
    // Per bone of both poses: a bone of weight 0 becomes a copy of the other's
    // (weight included); otherwise its rotation goes along the arc to the
    // other's and its position along the line, both by the other's weight,
    // its own weight and angles kept.
    void blend(const Pose& other);

    PoseBone* bones = nullptr;
    int count = 0;
};

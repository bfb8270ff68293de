#pragma once

#include "platform/Vector3.h"

#include <cstdint>

class Pose;
class Skeleton;
class SkeletonInstance;

// One bone of one chain in the solver's table. Entries are grouped by bone,
// deeper bones' groups first; within a chain the child side leads towards the
// end bone and the parent side towards the start bone.
struct IkEntry {
    std::int32_t bone;
    std::int32_t parentSide; // the chain's entry one bone nearer the start; -1 at the start
    std::int32_t childSide;  // one bone nearer the end; -1 at the end bone
    std::int32_t chain;
    float weight; // ((L - p) / L)^2 for the p-th bone from the end of L bones
    Vector3 effector;
    Vector3 target;
    std::uint8_t active;
};

// The target of one chain for the current frame.
struct IkChainTarget {
    std::uint8_t set;
    Vector3 position; // as set, in the model's space
    Vector3 placed;   // during a solve: in the space the chain hangs in
};

// The IK table of a skeleton, built from its chain declarations
// (Skeleton::buildIkChains) and solved per frame by turning the chain bones,
// axis by axis, towards their chains' targets within their joint limits. It
// lives until a chain is declared or the skeleton is released. Game thread.
class IkChains {
public:
    // The table of the skeleton's chains; null when it cannot be made.
    static IkChains* build(const Skeleton& skeleton);
    ~IkChains();
    IkChains(const IkChains&) = delete;
    IkChains& operator=(const IkChains&) = delete;

    void clearTargets();
    // The target of a chain in the model's space (render units); an index
    // outside the chains changes nothing.
    void setTarget(int chain, const Vector3& position);
    // Turns the pose's chain bones towards the targets set: their angles and,
    // for every bone, the rotation made from its angles. The number of
    // iterations run (at most 4, fewer once the angles settle); 0, and
    // nothing changed, without chains or targets.
    int solve(Pose& pose, const SkeletonInstance& instance);

    const Skeleton* skeleton = nullptr;
    IkEntry* entries = nullptr;
    int entryCount = 0;
    IkChainTarget* targets = nullptr;
    int chainCount = 0;

private:
    IkChains() = default;
    void prepareAngles(Pose& pose) const;
    int placeTargets(const Pose& pose, const SkeletonInstance& instance);
    float iterate(Pose& pose);
};

// Joint limits are circular: a minimum above the maximum is a range through
// +-pi, and an angle is also tried shifted by 2 pi. Whether the angle lies
// inside; how far outside it lies (0 inside); the angle, or the limit nearer
// to it along the circle when it lies outside.
bool rnd_ik_inside_limits(float angle, float minimum, float maximum);
float rnd_ik_outside_by(float angle, float minimum, float maximum);
float rnd_ik_clamp_to_limits(float angle, float minimum, float maximum);

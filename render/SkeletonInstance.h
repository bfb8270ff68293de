#pragma once

#include "platform/Matrix4.h"

#include <cstdint>

class Pose;
class Skeleton;

void rnd_free_owned_array(void* record);

// One bone of a skeleton instance: its world matrix W (in the model's space),
// its skinning matrix S (rest vertices to posed ones: S = B W) and the matrix
// that replaces W while the override flag is set.
struct InstanceBone {
    Matrix4 world;
    Matrix4 skinning;
    std::int32_t overridden;
    Matrix4 override;
};

// A skeleton posed for one model instance: a world and a skinning matrix per
// bone, computed from a pose in the skeleton's parents-first order. Bones
// driven from outside take an override matrix in place of their pose. It
// begins as a record of two words {skeleton, bones}, whose bone array
// rnd_free_owned_array frees; the count of records follows, so a skeleton
// parsed again after the attach is never walked past them. Game thread.
class SkeletonInstance {
public:
    SkeletonInstance() = default;
    ~SkeletonInstance() { rnd_free_owned_array(this); }
    SkeletonInstance(const SkeletonInstance&) = delete;
    SkeletonInstance& operator=(const SkeletonInstance&) = delete;

    // The per-bone records of skeleton in its rest state: W = F for roots,
    // F W(parent) for the others, S = B W, no overrides. 0 when the records
    // cannot be had (the instance then has none).
    int attachSkeleton(Skeleton* skeleton);
    // Per bone in parents-first order: W = the override matrix when the bone
    // has one, else L W(parent) (L for roots), where L is the pose bone's
    // rotation with its position as row 3; then S = B W.
    void computeBones(const Pose& pose);
    void clearOverrides();
    // Sets the override of a bone below the bone count; any other index
    // changes nothing.
    void setOverride(int bone, const Matrix4& matrix);
    // The bone records held: the skeleton's count at the attach while it
    // still has that many bones, else 0.
    int boneCount() const;

    Skeleton* skeleton = nullptr;
    InstanceBone* bones = nullptr;
    int count = 0;
};

// Frees the array that the second word of a two-word record {anything, array}
// owns and clears that word: the skeleton instance's bone records, and the
// records of the same shape.
void rnd_free_owned_array(void* record);

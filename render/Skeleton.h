#pragma once

#include "platform/Matrix4.h"
#include "platform/Vector3.h"

#include <cstdint>

class IkChains;
class Pose;

// One bone of a skeleton, in file order.
struct SkeletonBone {
    std::int32_t parent; // -1 for a root
    std::int32_t next;   // the next bone of the parents-first order; -1 at its end
    // The file matrix: rows 0-2 the rotation rows, row 3 the position in
    // render units, fourth column (0, 0, 0, 1).
    Matrix4 file;
    char* name;        // owned
    float limitMin[3]; // joint limits about x, y and z (radians)
    float limitMax[3];
    Matrix4 inverseRest;  // B: the inverse of the rest world matrix
    Matrix4 restRotation; // R: the rest world matrix without its translation
};

// An IK chain as declared: the end bone, the start bone (an ancestor of the
// end bone, or the end bone itself) and the effector point in the end bone's
// space. A chain whose end bone the skeleton lacks has -1 for both bones and
// is never solved.
struct IkChainDefinition {
    char* name; // owned
    std::int32_t endBone;
    std::int32_t startBone;
    Vector3 endOffset;
};

// The bone hierarchy of an animated model, read from a skeleton text file and
// shared by every instance of the model; it also holds the model's IK chain
// declarations and the table built from them. Game thread.
class Skeleton {
public:
    Skeleton() = default;
    ~Skeleton() { release(); }
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // Reads a skeleton text file in place of what the skeleton held: nine
    // lines a bone (name; parent; three rotation rows; position in
    // centimetres; three joint-limit lines), bones until fewer than nine lines
    // are left; then builds the parents-first order and the rest matrices.
    // 1 on success; 0 for a file whose parents are not -1 or another bone's
    // index, or that makes a bone its own ancestor (the skeleton is then
    // empty).
    int parse(const char* text, int length);
    // Drops the skeleton's channel maps from the animation binding cache and
    // frees the bones, the chain declarations and the built chain table.
    void release();

    // A new pose of the rest state: weight 0, each bone's rotation and
    // position those of its file matrix. The caller owns it.
    Pose* createRestPose() const;

    // The index of the first bone whose name equals name exactly; -1 when none.
    int findBone(const char* name) const;

    // The index of the chain called name when there is one (the built table is
    // kept); otherwise drops the built table and declares a chain ending at
    // the bone called endBoneName and starting length levels above it (at a
    // root at the latest), and answers its index. -1 when it cannot be stored.
    int addIkChain(const char* name, const char* endBoneName, int length, const Vector3& endOffset);
    // The chain table, built on the first call after a change.
    IkChains* buildIkChains();

    SkeletonBone* bones = nullptr;
    int boneCount = 0;
    std::int32_t first = -1; // the first bone of the parents-first order
    IkChainDefinition* chains = nullptr;
    int chainCount = 0;
    IkChains* built = nullptr;

private:
    int checkParents() const;
    void buildOrder();
    void buildRestMatrices();
    void freeBones();
};

/*
 * Turns a skeleton and a pose into a world and a skinning matrix per bone. An attach allocates the
 * records and fills them from the file matrices; computeBones later overwrites them from a pose,
 * or from override matrices where these are set. Both walk the next links from the skeleton's
 * first bone, so a parent's world matrix is ready before a child multiplies by it.
 */
#include "render/SkeletonInstance.h"

#include "platform/Matrix3.h"
#include "platform/sys_memory.h"
#include "render/Pose.h"
#include "render/Skeleton.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

static_assert(std::is_standard_layout_v<SkeletonInstance> &&
                  offsetof(SkeletonInstance, bones) == sizeof(void*),
              "a skeleton instance is a two-word record whose second word owns the bones");

namespace {

// The local matrix of a pose bone: the rotation in the row-vector convention
// (the transpose of the quaternion's column-vector matrix) and the position.
void local_matrix(const PoseBone& bone, Matrix4& out) {
    Matrix3 rotation;
    rotation.setFromQuaternion(bone.rotation);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.m[r][c] = rotation.m[c][r];
        }
        out.m[r][3] = 0.0f;
    }
    out.m[3][0] = bone.position.x;
    out.m[3][1] = bone.position.y;
    out.m[3][2] = bone.position.z;
    out.m[3][3] = 1.0f;
}

} // namespace

int SkeletonInstance::attachSkeleton(Skeleton* target) {
    // The old records go first and count drops to 0, so both early returns below leave an instance
    // without bones rather than one with stale records.
    rnd_free_owned_array(this);
    count = 0;
    skeleton = target;
    int n = target != nullptr ? target->boneCount : 0;
    if (n == 0) {
        return 1;
    }
    bones = static_cast<InstanceBone*>(sys_alloc(n * static_cast<int>(sizeof(InstanceBone))));
    if (bones == nullptr) {
        return 0;
    }
    std::memset(bones, 0, sizeof(InstanceBone) * static_cast<std::size_t>(n));
    count = n;
    const SkeletonBone* source = skeleton->bones;
    for (int i = skeleton->first; i >= 0; i = source[i].next) {
        InstanceBone& bone = bones[i];
        if (source[i].parent < 0) {
            bone.world = source[i].file;
        } else {
            bone.world.setProduct(source[i].file, bones[source[i].parent].world);
        }
        bone.skinning.setProduct(source[i].inverseRest, bone.world);
    }
    return 1;
}

void SkeletonInstance::computeBones(const Pose& pose) {
    // A pose with too few bones leaves the matrices of the last computation in place; surplus pose
    // bones are ignored.
    if (boneCount() == 0 || pose.count < count) {
        return;
    }
    const SkeletonBone* source = skeleton->bones;
    for (int i = skeleton->first; i >= 0; i = source[i].next) {
        InstanceBone& bone = bones[i];
        // An override is taken as the final world matrix, without the parent's; children still
        // multiply by it, so the hierarchy below the bone moves along.
        if (bone.overridden) {
            bone.world = bone.override;
        } else if (source[i].parent < 0) {
            local_matrix(pose.bones[i], bone.world);
        } else {
            Matrix4 local;
            local_matrix(pose.bones[i], local);
            bone.world.setProduct(local, bones[source[i].parent].world);
        }
        bone.skinning.setProduct(source[i].inverseRest, bone.world);
    }
}

void SkeletonInstance::clearOverrides() {
    for (int i = 0; i < boneCount(); ++i) {
        // The matrices themselves stay as they are until the next computeBones.
        bones[i].overridden = 0;
    }
}

void SkeletonInstance::setOverride(int bone, const Matrix4& matrix) {
    if (bone < 0 || bone >= boneCount()) {
        return;
    }
    bones[bone].overridden = 1;
    bones[bone].override = matrix;
}

int SkeletonInstance::boneCount() const {
    return bones != nullptr && skeleton != nullptr && skeleton->boneCount == count ? count : 0;
}

void rnd_free_owned_array(void* record) {
    void* array = nullptr;
    auto* words = static_cast<unsigned char*>(record);
    // The record's type is unknown here, so the pointer is copied out and back as bytes. Clearing
    // it makes a second call pass null to sys_free instead of the old array.
    std::memcpy(&array, words + sizeof(void*), sizeof array);
    sys_free(array);
    array = nullptr;
    std::memcpy(words + sizeof(void*), &array, sizeof array);
}

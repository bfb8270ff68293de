/*
 * Manages a pose's bone array and mixes a second pose into it bone by bone. Bones start zeroed,
 * and that zero weight makes the first blend into a fresh pose a plain copy.
 */
#include "render/Pose.h"

#include "platform/sys_memory.h"

#include <cstring>

int Pose::allocate(int n) {
    release();
    if (n <= 0) {
        // Zero bones succeed without an array; a negative count fails.
        return n == 0 ? 1 : 0;
    }
    bones = static_cast<PoseBone*>(sys_alloc(n * static_cast<int>(sizeof(PoseBone))));
    if (bones == nullptr) {
        return 0;
    }
    std::memset(bones, 0, sizeof(PoseBone) * static_cast<std::size_t>(n));
    count = n;
    return 1;
}

void Pose::setWeights(float w) {
    for (int i = 0; i < count; ++i) {
        bones[i].weight = w;
    }
}

void Pose::release() {
    sys_free(bones);
    bones = nullptr;
    count = 0;
}

void Pose::blend(const Pose& other) {
    int n = count < other.count ? count : other.count;
    for (int i = 0; i < n; ++i) {
        PoseBone& own = bones[i];
        const PoseBone& theirs = other.bones[i];
        if (own.weight == 0.0f) {
            own = theirs;
            continue;
        }
        // With weight 0.25, own x 4 and other x 8 give 0.75 x 4 + 0.25 x 8 = 5.
        float t = theirs.weight;
        own.rotation.setSlerp(own.rotation, theirs.rotation, t);
        float u = 1.0f - t;
        own.position.set(u * own.position.x + t * theirs.position.x,
                         u * own.position.y + t * theirs.position.y,
                         u * own.position.z + t * theirs.position.z);
    }
}

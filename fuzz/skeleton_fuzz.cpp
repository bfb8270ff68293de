// Skeleton text files through Skeleton::parse, as the skeleton resource reads
// them; a skeleton that parses is then posed the way a render instance poses
// it each frame: rest pose, instance, an IK chain on its last bone solved
// towards a point, and the bones computed.

#include "fuzz/support/fuzz_report.h"
#include "render/IkChains.h"
#include "render/Pose.h"
#include "render/Skeleton.h"
#include "render/SkeletonInstance.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (size > 0x100000) {
        return 0;
    }
    Skeleton skeleton;
    if (skeleton.parse(reinterpret_cast<const char*>(data), static_cast<int>(size)) != 1 ||
        skeleton.boneCount == 0) {
        return 0;
    }
    const char* last = skeleton.bones[skeleton.boneCount - 1].name;
    skeleton.addIkChain("fuzz", last, 3, Vector3{1.0f, 0.0f, 0.0f});
    SkeletonInstance instance;
    if (instance.attachSkeleton(&skeleton) != 1) {
        return 0;
    }
    Pose* pose = skeleton.createRestPose();
    if (pose == nullptr) {
        return 0;
    }
    if (IkChains* chains = skeleton.buildIkChains()) {
        chains->setTarget(0, Vector3{3.0f, 4.0f, 5.0f});
        chains->solve(*pose, instance);
    }
    instance.computeBones(*pose);
    delete pose;
    return 0;
}

// Animation clip files through AnimClip::parse, as the animation resource
// reads them; a clip that parses is bound to a small skeleton through the
// renderer's binding cache and sampled before, at and past its keys.

#include "fuzz/support/fuzz_report.h"
#include "platform/sys_text.h"
#include "render/AnimClip.h"
#include "render/Pose.h"
#include "render/Skeleton.h"
#include "render/rnd_bind_clip.h"
#include "render/rnd_resource_services.h"
#include "resources/ResourceEngine.h"

#include <cstddef>
#include <cstdint>

namespace {

// Three bones whose names the seeds' channels use.
const char kSkeleton[] = "Base\r\n-1\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n0,20,0\r\n-1, 1\r\n-1, 1\r\n"
                         "-1, 1\r\nTip\r\n0\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n0,35,4\r\n-1, 1\r\n"
                         "-1, 1\r\n-1, 1\r\nSpine\r\n1\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n0,12,1\r\n"
                         "-1, 1\r\n-1, 1\r\n-1, 1\r\n";

Skeleton* skeleton = nullptr;

void start_once() {
    if (skeleton != nullptr) {
        return;
    }
    rnd_install_binding_cache_services();
    res_engine.init();
    skeleton = new Skeleton;
    skeleton->parse(kSkeleton, sys_strlen(kSkeleton));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    fuzz_begin_input();
    if (size > 0x100000) {
        return 0;
    }
    AnimClip clip;
    if (clip.parse(data, static_cast<int>(size)) != 1) {
        return 0;
    }
    const ChannelMap* map = rnd_bind_clip(skeleton, &clip);
    Pose* pose = skeleton->createRestPose();
    if (pose == nullptr) {
        return 0;
    }
    float end = clip.duration();
    for (float time : {-1.0f, 0.0f, end * 0.5f, end, end + 1.0f}) {
        clip.sample(*pose, map, 1.0f, time);
    }
    delete pose;
    return 0;
}

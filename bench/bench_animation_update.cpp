// The frame's animation update of 100, 1,000 and 10,000 render instances of
// one object render type with a 32-bone skeleton, each playing one clip (five
// keys on every bone; both written by our tools) at a phase of its own.
// Ours/Update/N: one updateWorldTreeNode an instance per frame, the physics
// clock 0.02 s further each frame, through the render system's pose cache;
// Ours/UpdateUncached/N: the same without the cache, every pose evaluated.
// Cal3d/Update/N: the same skeleton and keys built through Cal3D's core-model
// API, as many models, each evaluated on its own every frame (mixer, then
// skeleton, then each bone's absolute matrix copied out).
// All report bone matrices per millisecond (instances x bones / ms) over the
// timed frames; ours also the cache's hit rate over the timed frames and in
// the untimed first frame, which fills it from empty. The ratios are read
// from one run.
#include "render/AnimClip.h"
#include "render/Skeleton.h"
#include "render/rnd_pose_cache.h"
#include "render/rnd_resource_services.h"
#include "resources/AnimationResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/support/DescribedRecord.h"

#include <benchmark/benchmark.h>
#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 0.02f;
// Phases spread over the cycle without repeating (the golden ratio's
// fraction).
constexpr float kPhaseStep = 0.618034f;

float physics_now = 0.0f;

std::string files() {
    return std::string(VARNOK_BENCH_ANIMATION_UPDATE) + "/";
}

// The engine with the renderer's object services, the pose cache, the
// object render type and the animation: made once, kept for every run.
struct Scene {
    Resource* type = nullptr;
    Resource* animation = nullptr;

    Scene() {
        rnd_install_binding_cache_services();
        res_engine.init();
        rnd_install_object_services();
        res_services.physicsTime = [] { return physics_now; };
        rnd_pose_cache = new PoseCache();
        type =
            rnd_test_loaded_record(UC_TROBJECT, "skeleton " + files() + "thirtytwo.skeleton\r\n");
        animation =
            rnd_test_loaded_record(UC_ANIMATION, "sourcefile " + files() + "thirtytwo.clip\r\n");
    }
    const Skeleton& skeleton() const {
        return *static_cast<ObjectTypeResource*>(type)->data.skeletonObject();
    }
    const AnimClip& clip() const { return *static_cast<AnimationResource*>(animation)->data.clip; }
};

Scene& scene() {
    static Scene made;
    return made;
}

float phase(int i, float duration) {
    float fraction = static_cast<float>(i) * kPhaseStep;
    return (fraction - static_cast<float>(static_cast<int>(fraction))) * duration;
}

// Bone matrices per millisecond of the timed frames.
void report_rate(benchmark::State& state, double matricesPerFrame,
                 std::chrono::steady_clock::duration spent) {
    double ms = std::chrono::duration<double, std::milli>(spent).count();
    state.counters["bone_matrices_per_ms"] =
        ms > 0.0 ? matricesPerFrame * static_cast<double>(state.iterations()) / ms : 0.0;
}

double hit_rate() {
    return rnd_pose_cache->lookups > 0
               ? static_cast<double>(rnd_pose_cache->hits) / rnd_pose_cache->lookups
               : 0.0;
}

// Ours, through the pose cache or (cached false) evaluating every pose.
void update_ours(benchmark::State& state, bool cached) {
    Scene& s = scene();
    const int count = static_cast<int>(state.range(0));
    const int bones = s.skeleton().boneCount;
    // The cache starts empty: the skeleton's entries of an earlier run go.
    rnd_pose_cache->forget(&s.skeleton());
    PoseCache* cache = rnd_pose_cache;
    if (!cached) {
        rnd_pose_cache = nullptr;
    }
    std::vector<RenderInstanceResource*> instances;
    ResourceRef parent;
    ResourceRef typeHandle;
    typeHandle.bind(s.type);
    ResourceRef clipHandle;
    clipHandle.bind(s.animation);
    for (int i = 0; i < count; ++i) {
        auto* record = static_cast<RenderInstanceResource*>(
            res_create_render_instance(parent, typeHandle, nullptr, 0, nullptr));
        record->data.addAnimation(clipHandle)->time = phase(i, s.clip().duration());
        record->data.prepareSkeleton();
        instances.push_back(record);
    }
    // One frame first, outside the timing: the bone maps are built once, and
    // the cache is filled from empty (its hit rate in that frame is kept).
    cache->lookups = 0;
    cache->hits = 0;
    for (RenderInstanceResource* record : instances) {
        record->updateWorldTreeNode();
    }
    double firstFrameHits = cached ? hit_rate() : 0.0;
    cache->lookups = 0;
    cache->hits = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        physics_now += kStep;
        for (RenderInstanceResource* record : instances) {
            record->updateWorldTreeNode();
        }
        benchmark::DoNotOptimize(instances.back()->data.firstBone()->world.m[3][0]);
    }
    report_rate(state, static_cast<double>(count) * bones,
                std::chrono::steady_clock::now() - start);
    if (cached) {
        state.counters["cache_hit_rate"] = hit_rate();
        state.counters["first_frame_hit_rate"] = firstFrameHits;
    }
    for (RenderInstanceResource* record : instances) {
        delete record;
    }
    rnd_pose_cache = cache;
}

void BM_Update_Ours(benchmark::State& state) {
    update_ours(state, true);
}
BENCHMARK(BM_Update_Ours)
    ->Name("Ours/Update")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// The same frames without the cache: every instance evaluates its pose.
void BM_Update_OursUncached(benchmark::State& state) {
    update_ours(state, false);
}
BENCHMARK(BM_Update_OursUncached)
    ->Name("Ours/UpdateUncached")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// Cal3D turns a vector by the conjugate of its quaternion: ours are handed
// over conjugated.
CalQuaternion cal_rotation(const glm::quat& q) {
    return CalQuaternion(-q.x, -q.y, -q.z, q.w);
}

// The skeleton and the clip as Cal3D's core model: the file matrices' rows
// as rest rotations, the positions in render units, every channel's keys
// with their positions times the bone's length, as our sampling gives them.
struct CalFigure {
    CalCoreModel core{"figure"};
    int animation = -1;
    int bones = 0;

    explicit CalFigure(const Skeleton& skeleton, const AnimClip& clip) {
        auto* coreSkeleton = new CalCoreSkeleton();
        std::vector<float> lengths;
        for (int b = 0; b < skeleton.boneCount; ++b) {
            const SkeletonBone& bone = skeleton.bones[b];
            auto* coreBone = new CalCoreBone(bone.name);
            coreBone->setParentId(bone.parent);
            glm::mat3 columns;
            for (int r = 0; r < 3; ++r) {
                columns[r] = glm::vec3(bone.file.m[r][0], bone.file.m[r][1], bone.file.m[r][2]);
            }
            coreBone->setRotation(cal_rotation(glm::quat_cast(columns)));
            glm::vec3 position(bone.file.m[3][0], bone.file.m[3][1], bone.file.m[3][2]);
            coreBone->setTranslation(CalVector(position.x, position.y, position.z));
            lengths.push_back(glm::length(position));
            coreBone->setCoreSkeleton(coreSkeleton);
            coreSkeleton->addCoreBone(coreBone);
        }
        for (int b = 0; b < skeleton.boneCount; ++b) {
            if (skeleton.bones[b].parent >= 0) {
                coreSkeleton->getCoreBone(skeleton.bones[b].parent)->addChildId(b);
            }
        }
        coreSkeleton->calculateState();
        core.setCoreSkeleton(coreSkeleton);
        bones = skeleton.boneCount;

        auto* coreAnimation = new CalCoreAnimation();
        coreAnimation->setDuration(clip.duration());
        for (int c = 0; c < clip.channelCount; ++c) {
            int bone = skeleton.findBone(clip.names[c]);
            if (bone < 0) {
                continue;
            }
            auto* track = new CalCoreTrack();
            track->create();
            track->setCoreBoneId(bone);
            for (int k = 0; k < clip.keyCount; ++k) {
                const AnimKey& key = clip.key(c, k);
                auto* frame = new CalCoreKeyframe();
                frame->create();
                frame->setTime(clip.times[k]);
                frame->setRotation(cal_rotation(to_glm(key.rotation)));
                const float length = lengths[static_cast<std::size_t>(bone)];
                frame->setTranslation(CalVector(key.position.x * length, key.position.y * length,
                                                key.position.z * length));
                track->addCoreKeyframe(frame);
            }
            coreAnimation->addCoreTrack(track);
        }
        animation = core.addCoreAnimation(coreAnimation);
    }
};

void BM_Update_Cal3d(benchmark::State& state) {
    Scene& s = scene();
    static CalFigure figure(s.skeleton(), s.clip());
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CalModel>> models;
    for (int i = 0; i < count; ++i) {
        models.push_back(std::make_unique<CalModel>(&figure.core));
        CalMixer* mixer = models.back()->getMixer();
        mixer->blendCycle(figure.animation, 1.0f, 0.0f);
        mixer->setAnimationTime(phase(i, s.clip().duration()));
    }
    // The matrices each frame leaves, one a bone of every model, as ours
    // are left in the render bones.
    std::vector<Matrix4> matrices(static_cast<std::size_t>(count) * figure.bones);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Matrix4* out = matrices.data();
        for (std::unique_ptr<CalModel>& model : models) {
            CalMixer* mixer = model->getMixer();
            mixer->updateAnimation(kStep);
            mixer->updateSkeleton();
            for (CalBone* bone : model->getSkeleton()->getVectorBone()) {
                const CalMatrix& r = bone->getTransformMatrix();
                const CalVector& t = bone->getTranslationAbsolute();
                *out++ = Matrix4{{{r.dxdx, r.dydx, r.dzdx, 0.0f},
                                  {r.dxdy, r.dydy, r.dzdy, 0.0f},
                                  {r.dxdz, r.dydz, r.dzdz, 0.0f},
                                  {t.x, t.y, t.z, 1.0f}}};
            }
        }
        benchmark::DoNotOptimize(matrices.back().m[3][0]);
    }
    report_rate(state, static_cast<double>(count) * figure.bones,
                std::chrono::steady_clock::now() - start);
}
BENCHMARK(BM_Update_Cal3d)
    ->Name("Cal3d/Update")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

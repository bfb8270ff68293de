// The animation update of 100 instances of a 20-bone figure on a 3-key clip
// (both written by our tools) per frame: sample, blend and compute the bones
// (Ours/Pose beside the same work written plainly with glm's slerp, mix and
// matrix products over the same hierarchy, Glm/Pose), and one three-bone IK
// chain solved per instance (Ours/Ik). Each iteration is one frame; the
// ratio of a pair is read from one run.
#include "render/AnimClip.h"
#include "render/IkChains.h"
#include "render/Pose.h"
#include "render/Skeleton.h"
#include "render/SkeletonInstance.h"
#include "render/rnd_bind_clip.h"
#include "render/rnd_resource_services.h"
#include "resources/ResourceEngine.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/support/FileText.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kInstances = 100;
constexpr float kFrame = 1.0f / 60.0f;

struct Figure {
    Skeleton skeleton;
    AnimClip clip;
    std::vector<int> order;

    Figure() {
        rnd_install_binding_cache_services();
        res_engine.init();
        std::string text = read_text(std::string(VARNOK_BENCH_ANIMATION) + "/twenty.skeleton");
        std::string clipText = read_text(std::string(VARNOK_BENCH_ANIMATION) + "/three_keys.clip");
        skeleton.parse(text.data(), static_cast<int>(text.size()));
        clip.parse(reinterpret_cast<const std::uint8_t*>(clipText.data()),
                   static_cast<int>(clipText.size()));
        skeleton.addIkChain("arm", "RightHand", 2, Vector3{1.0f, 0.0f, 0.0f});
        for (int i = skeleton.first; i >= 0; i = skeleton.bones[i].next) {
            order.push_back(i);
        }
    }
};

Figure& figure() {
    static Figure data;
    return data;
}

struct OurInstance {
    SkeletonInstance bones;
    std::unique_ptr<Pose> pose;
    std::unique_ptr<Pose> scratch;
};

void BM_Pose_Ours(benchmark::State& state) {
    Figure& f = figure();
    std::vector<OurInstance> instances(kInstances);
    for (OurInstance& instance : instances) {
        instance.bones.attachSkeleton(&f.skeleton);
        instance.pose.reset(f.skeleton.createRestPose());
        instance.scratch.reset(f.skeleton.createRestPose());
    }
    float time = 0.0f;
    for (auto _ : state) {
        time = std::fmod(time + kFrame, f.clip.duration());
        for (int i = 0; i < kInstances; ++i) {
            OurInstance& instance = instances[i];
            instance.pose->setWeights(0.0f);
            const ChannelMap* map = rnd_bind_clip(&f.skeleton, &f.clip);
            f.clip.sample(*instance.scratch, map, 1.0f, time + 0.001f * i);
            instance.pose->blend(*instance.scratch);
            instance.bones.computeBones(*instance.pose);
        }
        benchmark::DoNotOptimize(instances[0].bones.bones[19].skinning.m[3][0]);
    }
}
BENCHMARK(BM_Pose_Ours)->Name("Ours/Pose")->Unit(benchmark::kMicrosecond);

// The same frame with glm: the channel bones found by name once, keys
// slerped and mixed, the pose blended in, world and skinning matrices.
struct GlmFigure {
    std::vector<int> parent;
    std::vector<glm::quat> restRotation;
    std::vector<glm::vec3> restPosition;
    std::vector<glm::mat4> inverseRest;
    std::vector<float> times;
    std::vector<int> channelBone;
    std::vector<float> channelLength;
    std::vector<std::vector<glm::quat>> rotations;
    std::vector<std::vector<glm::vec3>> positions;

    explicit GlmFigure(const Figure& f) {
        const Skeleton& s = f.skeleton;
        for (int b = 0; b < s.boneCount; ++b) {
            parent.push_back(s.bones[b].parent);
            glm::mat3 columns;
            for (int r = 0; r < 3; ++r) {
                columns[r] = glm::vec3(s.bones[b].file.m[r][0], s.bones[b].file.m[r][1],
                                       s.bones[b].file.m[r][2]);
            }
            restRotation.push_back(glm::quat_cast(columns));
            restPosition.emplace_back(s.bones[b].file.m[3][0], s.bones[b].file.m[3][1],
                                      s.bones[b].file.m[3][2]);
            inverseRest.push_back(glm::transpose(to_glm(s.bones[b].inverseRest)));
        }
        times.assign(f.clip.times, f.clip.times + f.clip.keyCount);
        for (int c = 0; c < f.clip.channelCount; ++c) {
            int bone = s.findBone(f.clip.names[c]);
            channelBone.push_back(bone);
            channelLength.push_back(bone >= 0 ? glm::length(restPosition[bone]) : 0.0f);
            rotations.emplace_back();
            positions.emplace_back();
            for (int k = 0; k < f.clip.keyCount; ++k) {
                rotations[c].push_back(to_glm(f.clip.key(c, k).rotation));
                const Vector3& p = f.clip.key(c, k).position;
                positions[c].emplace_back(p.x, p.y, p.z);
            }
        }
    }
};

struct GlmInstance {
    std::vector<glm::quat> rotation;
    std::vector<glm::vec3> position;
    std::vector<glm::quat> sampledRotation;
    std::vector<glm::vec3> sampledPosition;
    std::vector<glm::mat4> world;
    std::vector<glm::mat4> skinning;
};

void BM_Pose_Glm(benchmark::State& state) {
    Figure& f = figure();
    GlmFigure g(f);
    std::size_t n = g.parent.size();
    std::vector<GlmInstance> instances(kInstances);
    for (GlmInstance& instance : instances) {
        instance.rotation = g.restRotation;
        instance.position = g.restPosition;
        instance.sampledRotation = g.restRotation;
        instance.sampledPosition = g.restPosition;
        instance.world.resize(n);
        instance.skinning.resize(n);
    }
    float time = 0.0f;
    for (auto _ : state) {
        time = std::fmod(time + kFrame, f.clip.duration());
        for (int i = 0; i < kInstances; ++i) {
            GlmInstance& instance = instances[i];
            float t = time + 0.001f * i;
            std::size_t key = 0;
            while (key + 1 < g.times.size() && g.times[key] < t) {
                ++key;
            }
            std::size_t before = key > 0 ? key - 1 : 0;
            float share = key > 0 ? (t - g.times[before]) / (g.times[key] - g.times[before]) : 1.0f;
            for (std::size_t c = 0; c < g.channelBone.size(); ++c) {
                int b = g.channelBone[c];
                if (b < 0) {
                    continue;
                }
                instance.sampledRotation[b] =
                    glm::slerp(g.rotations[c][before], g.rotations[c][key], share);
                instance.sampledPosition[b] =
                    glm::mix(g.positions[c][before], g.positions[c][key], share) *
                    g.channelLength[c];
            }
            instance.rotation = instance.sampledRotation;
            instance.position = instance.sampledPosition;
            for (int b : f.order) {
                glm::mat4 local = glm::translate(glm::mat4(1.0f), instance.position[b]) *
                                  glm::mat4_cast(instance.rotation[b]);
                instance.world[b] = g.parent[b] < 0 ? local : instance.world[g.parent[b]] * local;
                instance.skinning[b] = instance.world[b] * g.inverseRest[b];
            }
        }
        benchmark::DoNotOptimize(instances[0].skinning[19][3][0]);
    }
}
BENCHMARK(BM_Pose_Glm)->Name("Glm/Pose")->Unit(benchmark::kMicrosecond);

void BM_Ik_Ours(benchmark::State& state) {
    Figure& f = figure();
    std::vector<OurInstance> instances(kInstances);
    for (OurInstance& instance : instances) {
        instance.bones.attachSkeleton(&f.skeleton);
        instance.pose.reset(f.skeleton.createRestPose());
        instance.bones.computeBones(*instance.pose);
    }
    IkChains* chains = f.skeleton.buildIkChains();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kInstances; ++i) {
            float turn = 0.05f * static_cast<float>(frame + i);
            chains->clearTargets();
            chains->setTarget(0, Vector3{-6.0f + std::cos(turn), 14.0f + std::sin(turn), 1.0f});
            chains->solve(*instances[i].pose, instances[i].bones);
        }
        benchmark::DoNotOptimize(instances[0].pose->bones[19].rotation.w);
    }
}
BENCHMARK(BM_Ik_Ours)->Name("Ours/Ik")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

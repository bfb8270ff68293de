// The animation update of 100 instances of a 20-bone figure on a 3-key clip
// (both written by our tools) per frame: sample, blend and compute the bones
// (Ours/Pose beside the same work written plainly with glm's slerp, mix and
// matrix products over the same hierarchy, Glm/Pose), and one three-bone IK
// chain solved per instance (Ours/Ik); and 10,000 particles advanced and
// written into their section of a mesh, built into a vertex buffer of the
// record device (Ours/Particles), beside the same particle step over a
// std::vector written into an array of vertex records (Vector/Particles).
// Each iteration is one frame; the ratio of a pair is read from one run.
#include "host/d3d8/d3d8_record_log.h"
#include "render/AnimClip.h"
#include "render/IkChains.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/ParticleEmitter.h"
#include "render/Pose.h"
#include "render/Skeleton.h"
#include "render/SkeletonInstance.h"
#include "render/d3d8/RenderDriver.h"
#include "render/rnd_bind_clip.h"
#include "render/rnd_resource_services.h"
#include "resources/ResourceEngine.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/support/FileText.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One timed iteration updates all of these figures, so a reported time is the cost of 100 updates;
// divide by 100 for one figure.
constexpr int kInstances = 100;
constexpr float kFrame = 1.0f / 60.0f;

// The read-only side of the pose and IK benchmarks: one skeleton and one clip, parsed once and
// shared by every instance. The IK chain is added here so that it is already on the skeleton when
// BM_Ik_Ours builds its solver.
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
        // Follows the skeleton's own first/next links instead of counting up the indices.
        // BM_Pose_Glm reads a parent's world matrix while it visits the child, so this walk has to
        // reach each parent before its children.
        for (int i = skeleton.first; i >= 0; i = skeleton.bones[i].next) {
            order.push_back(i);
        }
    }
};

// Built on the first call, by whichever benchmark runs first. The benchmarks call it ahead of
// their timed loops, so file reading and parsing stay out of the results.
Figure& figure() {
    static Figure data;
    return data;
}

struct OurInstance {
    SkeletonInstance bones;
    // Takes the blended result that computeBones reads; scratch receives the raw sample first. The
    // IK benchmark takes no samples and leaves scratch null.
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
        // The clock wraps at the clip's end, and each instance then adds 1 ms times its index:
        // instance 99 samples 0.099 s ahead of instance 0, so the figures don't all evaluate the
        // same moment.
        time = std::fmod(time + kFrame, f.clip.duration());
        for (int i = 0; i < kInstances; ++i) {
            OurInstance& instance = instances[i];
            // The pose object is reused from frame to frame, so its weights go back to zero before
            // this frame's sample is blended in.
            instance.pose->setWeights(0.0f);
            // Asked for again for every instance, so this lookup is part of the timed work. The
            // glm side resolves its channel names once, in GlmFigure's constructor.
            const ChannelMap* map = rnd_bind_clip(&f.skeleton, &f.clip);
            f.clip.sample(*instance.scratch, map, 1.0f, time + 0.001f * i);
            instance.pose->blend(*instance.scratch);
            instance.bones.computeBones(*instance.pose);
        }
        // Index 19 is the last of the 20 bones; a figure with fewer would be read out of range
        // here.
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
    // Runs parallel to channelLength, rotations and positions, all indexed by channel. A negative
    // entry is a channel whose name matches no bone, and the frame loop skips it.
    std::vector<int> channelBone;
    std::vector<float> channelLength;
    std::vector<std::vector<glm::quat>> rotations;
    std::vector<std::vector<glm::vec3>> positions;

    explicit GlmFigure(const Figure& f) {
        const Skeleton& s = f.skeleton;
        for (int b = 0; b < s.boneCount; ++b) {
            parent.push_back(s.bones[b].parent);
            // The file matrix keeps its translation in row 3, so it is meant for row vectors.
            // Putting row r into glm's column r transposes it, which gives the same rotation for
            // glm's column vectors.
            glm::mat3 columns;
            for (int r = 0; r < 3; ++r) {
                columns[r] = glm::vec3(s.bones[b].file.m[r][0], s.bones[b].file.m[r][1],
                                       s.bones[b].file.m[r][2]);
            }
            restRotation.push_back(glm::quat_cast(columns));
            restPosition.emplace_back(s.bones[b].file.m[3][0], s.bones[b].file.m[3][1],
                                      s.bones[b].file.m[3][2]);
            // Transposed too, so that it can stand on the right of world * inverseRest in the
            // frame loop.
            inverseRest.push_back(glm::transpose(to_glm(s.bones[b].inverseRest)));
        }
        times.assign(f.clip.times, f.clip.times + f.clip.keyCount);
        for (int c = 0; c < f.clip.channelCount; ++c) {
            int bone = s.findBone(f.clip.names[c]);
            channelBone.push_back(bone);
            // Key positions are in units of the bone's rest length. A bone at rest at (0, 3, 4)
            // has length 5, so a key of (0, 0.6, 0.8) puts it back at (0, 3, 4). An unmatched
            // channel gets a length of 0 but still stores its keys, which keeps the channel
            // indices aligned.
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
        // The samples start from rest because the loop writes just the bones that have a channel;
        // the others keep these values for the whole run.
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
            // Stops at the first key at or after t, or at the last key. With keys at 0, 0.5 and 1
            // and t = 0.6 it stops at key 2, so before is 1 and share is (0.6 - 0.5) / 0.5 = 0.2.
            while (key + 1 < g.times.size() && g.times[key] < t) {
                ++key;
            }
            std::size_t before = key > 0 ? key - 1 : 0;
            // At key 0 there is no earlier key: before and key are the same, and the fixed share
            // of 1 avoids dividing by a zero interval.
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
            // The blend is a plain copy of the whole sample. The vectors already have their full
            // size, so the copy reuses their storage.
            instance.rotation = instance.sampledRotation;
            instance.position = instance.sampledPosition;
            for (int b : f.order) {
                // Rotation applies first, then the offset from the parent. Swapping the factors
                // would swing the offset round by the bone's own rotation.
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
    // One solver object serves all the instances, so the target is cleared and set again before
    // each solve. The poses are not reset between frames: each solve starts from what the last one
    // left.
    IkChains* chains = f.skeleton.buildIkChains();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kInstances; ++i) {
            // The target runs round a circle of radius 1 about (-6, 14, 1) at 0.05 rad a frame,
            // about 126 frames a turn, with each instance one step ahead of the one before.
            float turn = 0.05f * static_cast<float>(frame + i);
            chains->clearTargets();
            chains->setTarget(0, Vector3{-6.0f + std::cos(turn), 14.0f + std::sin(turn), 1.0f});
            chains->solve(*instances[i].pose, instances[i].bones);
        }
        benchmark::DoNotOptimize(instances[0].pose->bones[19].rotation.w);
    }
}
BENCHMARK(BM_Ik_Ours)->Name("Ours/Ik")->Unit(benchmark::kMicrosecond);

constexpr int kParticles = 10000;
constexpr float kParticleLife = 3.0f;

// The life of the n-th particle emitted: spread so that some die every frame.
float particle_life(int n) {
    // Particle 0 lives 0.6 s and particle 99 lives 2.976 s, then the pattern repeats, so every
    // life stays below kParticleLife.
    return kParticleLife * (0.2f + 0.008f * static_cast<float>(n % 100));
}

// The emitted particle n: position, velocity, colour.
void particle_start(int n, float* position, float* velocity, std::uint32_t* colour) {
    // Starting values repeat after 1000 particles: x runs from 0 to 9.99, z from 0 to -4.995. Both
    // pointers must lead to three consecutive floats; the callers pass the address of a vector's
    // x.
    float f = static_cast<float>(n % 1000);
    position[0] = f * 0.01f;
    position[1] = 1.0f;
    position[2] = -f * 0.005f;
    velocity[0] = 0.3f;
    velocity[1] = 2.0f + f * 0.001f;
    velocity[2] = -0.1f;
    *colour = 0xFF808080u + static_cast<std::uint32_t>(n % 64);
}

void BM_Particles_Ours(benchmark::State& state) {
    // Has to come before createDevice for the record device to be the one created. The last
    // argument overwrites a value already in the environment.
    setenv("VARNOK_D3D", "record", 1);
    RenderDriver driver;
    if (!driver.createDevice(640, 480, 16, true)) {
        state.SkipWithError("no record device");
        return;
    }
    Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_PLAIN, RND_INDEX_16);
    MeshMaterial material = {};
    material.headerSize = RND_MESH_MATERIAL_BYTES;
    material.diffuse[3] = 1.0f;
    material.bones[0] = material.bones[1] = material.bones[2] = -1;
    CM_Addsection(mesh, RND_SECTION_FLAGS, material, RND_VF_PLAIN, RND_INDEX_16, 0, 1);
    float now = 0.0f;
    auto emitter = std::make_unique<ParticleEmitter>(kParticles, 4.0f, 4.0f, 2, 0, now);
    emitter->gravity = {0.0f, -0.981f, 0.0f};
    emitter->maxLife = kParticleLife;
    int emitted = 0;
    int frame = 0;
    for (auto _ : state) {
        // addParticle returns null once there is no free particle, so the first frame emits the
        // full 10,000 and later frames replace just the dead. That first fill is timed.
        while (Particle* p = emitter->addParticle()) {
            p->life = particle_life(emitted);
            particle_start(emitted++, &p->position.x, &p->velocity.x, &p->colour);
        }
        // The emitter takes an absolute time, not a step. It was made at time 0, so moving the
        // clock first gives even the first frame a full kFrame.
        now += kFrame;
        emitter->advance(mesh, now);
        // The record device logs its calls; clearing the log now and then bounds its growth over a
        // long run.
        if (++frame % 1024 == 0) {
            d3d_record_log_clear();
        }
        benchmark::DoNotOptimize(emitter->particles[0].position.y);
    }
    // The emitter outlives the mesh, as its unique_ptr is destroyed at the end of the function, so
    // it must let go of the mesh before the mesh is released and deleted.
    emitter->detach(mesh);
    CM_Release(mesh);
    delete mesh;
    d3d_record_log_clear();
}
BENCHMARK(BM_Particles_Ours)->Name("Ours/Particles")->Unit(benchmark::kMicrosecond);

// The same step over a std::vector: age, move, damp, fall and fade; a dead
// particle swapped for the last; then each written into a 40-byte vertex
// record (position x 10, colour) of one array.
struct VectorParticle {
    glm::vec3 position;
    glm::vec3 velocity;
    float life;
    float size;
    std::uint32_t colour;
};

void BM_Particles_Vector(benchmark::State& state) {
    std::vector<VectorParticle> particles;
    particles.reserve(kParticles);
    constexpr std::size_t kStride = 40;
    // Byte offset of the colour within a record: particle 2 has its position at byte 80 and its
    // colour at byte 104.
    constexpr std::size_t kDiffuse = 24;
    std::vector<std::uint8_t> vertices(kParticles * kStride);
    const glm::vec3 gravity(0.0f, -0.981f, 0.0f);
    const float damping = 0.999f;
    int emitted = 0;
    for (auto _ : state) {
        while (particles.size() < static_cast<std::size_t>(kParticles)) {
            VectorParticle p;
            p.life = particle_life(emitted);
            p.size = 1.0f;
            particle_start(emitted++, &p.position.x, &p.velocity.x, &p.colour);
            particles.push_back(p);
        }
        float dt = kFrame;
        std::size_t i = 0;
        while (i < particles.size()) {
            VectorParticle& p = particles[i];
            p.life -= dt;
            if (p.life > 0.0f) {
                // Moves by the velocity from before this frame's damping and gravity, so the order
                // of these two lines affects the path.
                p.position += dt * p.velocity;
                p.velocity = p.velocity * damping + gravity * dt;
                // Fades with the life left: 1.5 s of 3 gives 127.5, cut to 127. The clamp keeps a
                // life of 3 s or more from spilling past the top byte.
                float alpha = p.life * 255.0f / kParticleLife;
                std::uint32_t a = alpha >= 255.0f ? 255u : static_cast<std::uint32_t>(alpha);
                p.colour = (p.colour & 0x00FFFFFFu) | a << 24;
                ++i;
            } else {
                // The index stays put, so the particle moved in here is still aged and moved this
                // frame. If the dead one is itself the last, it is copied onto itself and popped,
                // and the loop ends.
                p = particles.back();
                particles.pop_back();
            }
        }
        for (std::size_t n = 0; n < particles.size(); ++n) {
            glm::vec3 at = particles[n].position * 10.0f;
            std::memcpy(&vertices[n * kStride], &at, sizeof at);
            std::memcpy(&vertices[n * kStride + kDiffuse], &particles[n].colour, 4);
        }
        benchmark::DoNotOptimize(vertices.data());
        // Nothing reads the vertex array, so without this pair of calls the compiler could drop
        // the writes being measured.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Particles_Vector)->Name("Vector/Particles")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

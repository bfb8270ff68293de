// Render instances of object types with our skeletons and clips, animated
// through the renderer's own services: clip times, the skinned-pose cache,
// the bone maps, IK targets and particle emitters.
#include "render/ParticleEmitter.h"
#include "render/Skeleton.h"
#include "render/rnd_pose_cache.h"
#include "resources/AnimationResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "tests/render/AnimationTest.h"

#include "platform/sys_memory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Kept outside the fixture because the service hooks are plain function pointers: the lambdas put
// there cannot capture. SetUp resets the clock and the counters for each test.
float physics_now = 0.0f;
int samples = 0;
int solves = 0;
int (*real_sample)(Skeleton*, AnimClip*, Pose*, float, float) = nullptr;
int (*real_solve)(IkChains*, Pose*, SkeletonInstance*) = nullptr;

class RenderInstanceAnimation : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        // Installed before the hooks are wrapped, so that the wrappers have the renderer's own
        // functions to call.
        rnd_install_object_services();
        physics_now = 0.0f;
        samples = 0;
        solves = 0;
        res_services.physicsTime = [] { return physics_now; };
        // Read before the wrapper is stored; in the other order the wrapper would call itself
        // without end. The same holds for solveIk below.
        real_sample = res_services.sampleClip;
        res_services.sampleClip = [](Skeleton* s, AnimClip* c, Pose* p, float w, float t) {
            ++samples;
            return real_sample(s, c, p, w, t);
        };
        real_solve = res_services.solveIk;
        res_services.solveIk = [](IkChains* chains, Pose* pose, SkeletonInstance* instance) {
            ++solves;
            return real_solve(chains, pose, instance);
        };
    }
    void TearDown() override {
        // The engine goes down while the pose cache still exists, since deleting a type also takes
        // its skeleton's entries out of the cache.
        res_engine.deinit();
        delete rnd_pose_cache;
        rnd_pose_cache = nullptr;
        rnd_remove_resource_services();
        res_services.physicsTime = nullptr;
        rnd_remove_binding_cache_services();
    }

    static Resource* described(uint32_t type, const std::string& text) {
        return rnd_test_loaded_record(type, text);
    }
    static std::string fixture(const char* name) {
        return std::string(VARNOK_FIXTURE_DIR) + "/animation/" + name;
    }
    static Resource* figure_type(const char* skeleton = "twenty.skeleton") {
        return described(UC_TROBJECT, "skeleton " + fixture(skeleton) + "\r\n");
    }
    static Resource* clip(const char* name = "three_keys.clip") {
        return described(UC_ANIMATION, "sourcefile " + fixture(name) + "\r\n");
    }
    // A render instance of type playing animation (none: nothing), prepared.
    static RenderInstanceResource* figure(Resource* type, Resource* animation, float time) {
        ResourceRef parent;
        ResourceRef handle;
        handle.bind(type);
        auto* record = static_cast<RenderInstanceResource*>(
            res_create_render_instance(parent, handle, nullptr, 0, nullptr));
        // Without an animation the list stays empty, so entry must not be used on such a record.
        if (animation != nullptr) {
            ResourceRef clipHandle;
            clipHandle.bind(animation);
            record->data.addAnimation(clipHandle)->time = time;
        }
        // Done last, when the type is bound and the entry is in the list.
        record->data.prepareSkeleton();
        return record;
    }
    // Gives the first entry only; a test that adds a second keeps the pointer addAnimation
    // returns.
    static RenderAnimation* entry(RenderInstanceResource* record) {
        return static_cast<RenderAnimation*>(record->data.animations.first());
    }
};

TEST_F(RenderInstanceAnimation, ClipTimesWrapIntoTheClip) {
    Resource* type = figure_type();
    Resource* animation = clip();
    RenderInstanceResource* record = figure(type, animation, 2.5f);
    EXPECT_FLOAT_EQ(entry(record)->duration(), 1.0f);
    // The clock has not moved, so only the wrap acts: 2.5 in a clip of 1 second becomes 0.5.
    record->updateWorldTreeNode();
    EXPECT_FLOAT_EQ(entry(record)->time, 0.5f);
    // A negative time is set to the start and not wrapped from the end, which would give 0.75.
    entry(record)->time = -0.25f;
    record->updateWorldTreeNode();
    EXPECT_EQ(entry(record)->time, 0.0f);
    // Every entry advances by the time elapsed since the last update.
    ResourceRef clipHandle;
    clipHandle.bind(animation);
    RenderAnimation* second = record->data.addAnimation(clipHandle);
    // Both entries stand at 0 here, so a step of 0.3 puts each at 0.3, although they share one
    // clip.
    physics_now = 0.3f;
    record->updateWorldTreeNode();
    EXPECT_FLOAT_EQ(entry(record)->time, 0.3f);
    EXPECT_FLOAT_EQ(second->time, 0.3f);
}

// An entry's event is posted each time the playback passes its time, once,
// and not when the update only wraps the clip below it; an entry without a
// target or text posts nothing.
TEST_F(RenderInstanceAnimation, AnEntrysEventIsPostedWhenThePlaybackPassesItsTime) {
    // Static because the hook cannot capture, and therefore emptied by hand: it would keep its
    // lines if the test ran again in one process.
    static std::vector<std::string> posted;
    posted.clear();
    res_services.postTextEvent = [](const ResourceRef& target, int code, const char* text) {
        posted.push_back(std::to_string(target.id()) + " " + std::to_string(code) + " " + text);
    };
    Resource* type = figure_type();
    Resource* animation = clip();
    RenderInstanceResource* record = figure(type, animation, 0.0f);
    ResourceRef target;
    target.setId(0x1234);
    record->data.setAnimationEvent(entry(record), target, 16, "again", 0.75f);
    // 0.74 to 0.76 passes the event time of 0.75. 0.9 to 1.1 only wraps to 0.1, and 1.8 is 0.8 in
    // the second run, past 0.75 again.
    const float steps[] = {0.5f, 0.74f, 0.76f, 0.9f, 1.1f, 1.8f};
    for (float now : steps) {
        physics_now = now;
        record->updateWorldTreeNode();
    }
    // Passed at 0.76 and again at 1.8 (0.8 into the second run).
    EXPECT_EQ(posted, (std::vector<std::string>{"4660 16 again", "4660 16 again"}));
    // A reference without an id is no target, so the count must stay at 2.
    ResourceRef none;
    record->data.setAnimationEvent(entry(record), none, 16, "again", 0.75f);
    physics_now = 2.8f;
    record->updateWorldTreeNode();
    EXPECT_EQ(posted.size(), 2u);
    // TearDown does not reset this hook, so it is cleared here.
    res_services.postTextEvent = nullptr;
}

TEST_F(RenderInstanceAnimation, HugeTimesAndClipsWithoutDurationStayInTheClip) {
    Resource* type = figure_type("two.skeleton");
    RenderInstanceResource* record = figure(type, clip("one_key.clip"), 1e30f);
    record->updateWorldTreeNode();
    // Near 1e30 a float does not change when 0.25 is taken from it, so wrapping by repeated
    // subtraction would never finish. The result must be finite and inside the clip.
    EXPECT_TRUE(std::isfinite(entry(record)->time));
    EXPECT_LT(entry(record)->time, 0.25f);

    // One key at time 0: a duration of 0, sampled at time 0.
    std::string path = testing::TempDir() + "zero_duration.clip";
    {
        // Written in binary: two counts, the eight floats of the key, then the bone's name as a
        // text line.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const std::int32_t counts[2] = {1, 1};
        const float key[8] = {0, 0, 0, 0, 1, 0, 0, 0};
        std::fwrite(counts, sizeof counts, 1, file);
        std::fwrite(key, sizeof key, 1, file);
        std::fputs("Tip\n", file);
        std::fclose(file);
    }
    Resource* zero = described(UC_ANIMATION, "sourcefile " + path + "\r\n");
    // Makes sure the clip was parsed; without it the update would have nothing to sample and the
    // check would mean little.
    ASSERT_NE(static_cast<AnimationResource*>(zero)->data.clip, nullptr);
    RenderInstanceResource* still = figure(type, zero, 3.0f);
    // The first figure has been sampled already.
    samples = 0;
    still->updateWorldTreeNode();
    EXPECT_EQ(samples, 1);
    // A remainder by a duration of 0 would be NaN.
    EXPECT_TRUE(std::isfinite(entry(still)->time));
}

TEST_F(RenderInstanceAnimation, TheCacheSharesPosesWithinItsWindow) {
    struct Row {
        float second;
        bool cache;
        int samples;
    };
    // Times 0.3 and 0.32 share one evaluation, while 0.3 and 0.36 are too far apart. Without a
    // cache even the close pair is sampled twice.
    const Row rows[] = {{0.02f, true, 1}, {0.06f, true, 2}, {0.02f, false, 2}};
    for (const Row& row : rows) {
        // A new cache for each row, so poses from an earlier row cannot serve this one.
        delete rnd_pose_cache;
        rnd_pose_cache = row.cache ? new PoseCache() : nullptr;
        Resource* type = figure_type();
        Resource* animation = clip();
        RenderInstanceResource* a = figure(type, animation, 0.3f);
        RenderInstanceResource* b = figure(type, animation, 0.3f + row.second);
        samples = 0;
        a->updateWorldTreeNode();
        b->updateWorldTreeNode();
        EXPECT_EQ(samples, row.samples) << row.second << " " << row.cache;
        // The shared evaluation gives both the same bones.
        if (row.samples == 1) {
            RenderBone* bone = b->data.findBoneByName("RightHand");
            // Compared byte by byte: a shared pose must give the same bits, not just close values.
            EXPECT_EQ(std::memcmp(&bone->world, &a->data.findBoneByName("RightHand")->world,
                                  sizeof(Matrix4)),
                      0);
        }
        // The instances go before the clip and the type they refer to.
        delete a;
        delete b;
        delete animation;
        delete type;
        if (rnd_pose_cache != nullptr) {
            // The skeleton's entries went with it.
            EXPECT_EQ(rnd_pose_cache->live, 0);
        }
    }
}

TEST_F(RenderInstanceAnimation, AnEntryServesOnlyItsOwnSkeleton) {
    rnd_pose_cache = new PoseCache();
    Resource* big = figure_type();
    Resource* small = figure_type("two.skeleton");
    Resource* animation = clip();
    // Clip and time are equal, so the skeleton alone tells the two poses apart; a lookup by clip
    // and time would give the second figure a pose of twenty bones.
    RenderInstanceResource* a = figure(big, animation, 0.3f);
    RenderInstanceResource* b = figure(small, animation, 0.3f);
    a->updateWorldTreeNode();
    b->updateWorldTreeNode();
    EXPECT_EQ(samples, 2);
    EXPECT_EQ(b->data.skeletonMapCount, 2u);
    EXPECT_EQ(rnd_pose_cache->live, 2);
}

TEST_F(RenderInstanceAnimation, BoneMapsMakeMissingBonesAndFollowNewOnes) {
    Resource* type = figure_type();
    RenderInstanceResource* record = figure(type, clip(), 0.0f);
    RenderInstanceData& data = record->data;
    // The root placed from outside overrides the skeleton.
    RenderBone* hips = data.findBone(data.getBoneId("hips"));
    Matrix4 placed;
    placed.setIdentity();
    // Row 3 holds the translation, so the root is moved 100 along x.
    placed.m[3][0] = 100.0f;
    hips->setLocal(placed);
    data.markChanged(hips);
    record->update(1.0f, nullptr);
    record->updateWorldTreeNode();
    ASSERT_EQ(data.skeletonMapCount, 20u);
    EXPECT_EQ(data.flags & RES_RINST_BONES_ADDED, 0u);
    int created = 0;
    for (std::uint32_t i = 0; i < data.skeletonMapCount; ++i) {
        const SkeletonMapEntry& entry = data.skeletonMap[i];
        ASSERT_NE(entry.bone, nullptr);
        // Summed rather than counted, so the total of 19 also holds each mark to 1.
        created += static_cast<int>(entry.created);
        if (entry.created != 0) {
            EXPECT_NE(entry.bone->flags & RES_BONE_PLAIN, 0u);
            EXPECT_EQ(entry.bone->changed, 0u);
        }
    }
    EXPECT_EQ(created, 19);
    EXPECT_EQ(hips->world.m[3][0], 100.0f);
    // Children follow the placed root.
    EXPECT_GT(data.findBoneByName("Spine")->world.m[3][0], 50.0f);

    // A bone added since makes the maps be built again.
    data.skeletonMap[0].created = 7;
    data.getBoneId("extra");
    EXPECT_NE(data.flags & RES_RINST_BONES_ADDED, 0u);
    record->updateWorldTreeNode();
    EXPECT_EQ(data.flags & RES_RINST_BONES_ADDED, 0u);
    EXPECT_NE(data.skeletonMap[0].created, 7u);

    // A mesh with bones: its map holds the render bones' ids by name.
    Resource* meshRecord = described(UC_MESH, "flags 0\r\n");
    auto& mesh = static_cast<MeshResource*>(meshRecord)->data;
    // The memory is raw, so both entries are assigned before their names are filled in.
    mesh.bones = static_cast<MeshBone*>(sys_alloc(2 * sizeof(MeshBone)));
    mesh.bones[0] = MeshBone();
    mesh.bones[1] = MeshBone();
    // The line end left on the name must not prevent the match, and neither does case: the lookup
    // below asks for "spine". "Tail" has no render bone and maps to 0.
    std::strcpy(mesh.bones[0].name, "Spine\r\n");
    std::strcpy(mesh.bones[1].name, "Tail");
    mesh.boneCount = 2;
    static_cast<ObjectTypeResource*>(type)->data.mesh.bind(meshRecord);
    record->updateWorldTreeNode();
    ASSERT_EQ(data.meshBoneCount, 2u);
    EXPECT_EQ(data.meshId, meshRecord->id);
    EXPECT_EQ(data.meshBoneMap[0], data.findBoneByName("spine")->id);
    EXPECT_EQ(data.meshBoneMap[1], 0u);
}

TEST_F(RenderInstanceAnimation, IkTargetsOnBonesOfOtherInstancesSolveOnce) {
    Resource* type = figure_type();
    RenderInstanceResource* arm = figure(type, clip(), 0.0f);
    // The goal plays nothing; it is there only to lend its bone to the other figure's chain.
    RenderInstanceResource* goal = figure(type, nullptr, 0.0f);
    std::uint32_t bone = goal->data.getBoneId("target");
    int chain = arm->data.addIkChain("arm", "RightHand", 2, Vector3{0, 0, 0});
    ResourceRef handle;
    handle.bind(goal);
    // The instance exists but the bone does not, so the chain has no position to reach and the
    // solver is not called.
    arm->data.addIkTarget(chain, handle, bone + 1); // a bone it lacks
    arm->updateWorldTreeNode();
    EXPECT_EQ(solves, 0);
    // Now the same chain gets a bone that exists, and one update calls the solver exactly once.
    arm->data.addIkTarget(chain, handle, bone);
    EXPECT_EQ(arm->isIkDriven(), 1);
    arm->updateWorldTreeNode();
    EXPECT_EQ(solves, 1);
}

TEST_F(RenderInstanceAnimation, TypesWithoutSkeletonRunTheirEmitterToItsEnd) {
    Resource* type = described(UC_TROBJECT, "flags 256\r\n");
    RenderInstanceResource* record = figure(type, clip(), 0.0f);
    RenderInstanceData& data = record->data;
    data.setParticleEmitter(4, 4.0f, 4.0f, 0, 0);
    ASSERT_NE(data.emitter, nullptr);
    // With a life of 1 second the particle is still there at 0.5 and gone at 2.0.
    data.emitter->maxLife = 1.0f;
    Particle* particle = data.emitter->addParticle();
    ASSERT_NE(particle, nullptr);
    // Lets the emitter end itself once its last particle has died. The update then deletes it and
    // clears data.emitter, so neither it nor the particle may be used afterwards.
    data.emitter->setDieWhenEmpty();
    physics_now = 0.5f;
    record->updateWorldTreeNode();
    EXPECT_NE(data.emitter, nullptr);
    physics_now = 2.0f;
    record->updateWorldTreeNode();
    EXPECT_EQ(data.emitter, nullptr);
    // Only the bones' step ran: nothing was sampled.
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(data.skeletonMap, nullptr);
}

} // namespace

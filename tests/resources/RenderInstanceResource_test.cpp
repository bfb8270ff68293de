/*
 * Checks render instance records built from description text: what the parser fills in, and how
 * bones, detail and bound change afterwards. A bone line gives the id of an attached record and a
 * local matrix, and the bone then waits in the changed list (link 1) until its world matrix is
 * settled. update settles bones without an attachment and queues the record when it has an
 * emitter, while updateWorldTreeNode takes poses from attached records and recentres the bound.
 * Cases that need another record make it first, under the id the text refers to.
 */
#include "resources/RenderInstanceResource.h"

#include "resources/PhysicsInstanceResource.h"
#include "resources/RefNode.h"
#include "resources/ResourceStatistics.h"
#include "tests/resources/TypeTestEngine.h"

#include <cmath>

namespace {

class RenderInstance : public TypeTest {
protected:
    // The text's rendertype and animation numbers are joined to the upper half of this record's
    // id, so with the default id the number 32 means 0x00010020.
    RenderInstanceResource* instance(const std::string& text, uint32_t id = 0x00010010) {
        return static_cast<RenderInstanceResource*>(loaded(UC_IRENDER, id, text));
    }
    // Translation sits in the fourth row, which matches the 13th to 15th numbers of a bone line.
    static Matrix4 translation(float x, float y, float z) {
        Matrix4 m;
        m.setIdentity();
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    }
};

TEST_F(RenderInstance, ADescriptionGivesTypeAnimationAndBones) {
    make(UC_TROBJECT, 0x00010020);
    RenderInstanceResource* record =
        instance("rendertype 32\r\nanimation 48\r\n"
                 "bone 70000 1 2 3 4  5 6 7 8  9 10 11 12  13 14 15 16\r\n"
                 "bone 0x20 1 0.5 0 0  0 1 0 0  0 0 1 0  0 0 0 1\r\n");
    RenderInstanceData& data = record->data;
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(res_statistics.liveRenderInstances, 1);
    EXPECT_EQ(data.renderType.id(), 0x00010020u);
    EXPECT_EQ(data.kind, RES_KIND_OBJECT);
    ASSERT_FALSE(data.animations.isEmpty());
    EXPECT_EQ(static_cast<RenderAnimation*>(data.animations.first())->animation.id(), 0x00010030u);
    EXPECT_EQ(data.animations.first()->next(), nullptr);
    // Bones are named by their position in the text, bone00 for the first bone line and bone01 for
    // the second.
    RenderBone* first = data.findBoneByName("bone00");
    RenderBone* second = data.findBoneByName("bone01");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Bone ids are attached as they stand.
    EXPECT_EQ(first->attached.id(), 70000u);
    EXPECT_EQ(second->attached.id(), 0x20u);
    for (int i = 0; i < 16; ++i) {
        // The 16 numbers fill the matrix row by row, so element i holds i + 1.
        EXPECT_EQ(first->local.m[i / 4][i % 4], static_cast<float>(i + 1));
    }
    EXPECT_EQ(first->changed, 1u);
    EXPECT_EQ(first->flags & RES_BONE_PLAIN, 0u);
    // A unit diagonal without translation is plain, whatever lies off it.
    EXPECT_NE(second->flags & RES_BONE_PLAIN, 0u);
    EXPECT_EQ(data.changedBones.first(1), first);
}

TEST_F(RenderInstance, TheKindFollowsTheRenderTypesType) {
    struct Row {
        uint32_t type;
        uint32_t kind;
    };
    const Row rows[] = {{UC_TROBJECT, 3}, {UC_SOUND, 6},        {UC_TRCAMERA, 1},
                        {UC_TRLIGHT, 2},  {UC_TRMICROPHONE, 5}, {UC_TEXTURE, 0}};
    uint32_t n = 0;
    for (const Row& row : rows) {
        make(row.type, 0x00010100 + n);
        // The rendertype is written in decimal, 256 + n, and resolves to 0x00010100 + n, the
        // record made just above.
        RenderInstanceResource* record =
            instance("rendertype " + std::to_string(0x100 + n) + "\r\n", 0x00010200 + n);
        EXPECT_EQ(record->data.kind, row.kind) << row.type;
        ++n;
    }
}

TEST_F(RenderInstance, RequestDetailGoesThroughTheFactors) {
    struct Row {
        float value;
        float expected;
    };
    const Row rows[] = {{0.6f, 0.70000005f}, {0.2f, 0.0f}, {0.9f, 1.0f}};
    RenderInstanceResource* record = instance("");
    record->data.lodAmp = 2.0f;
    record->data.lodBias = -0.5f;
    for (const Row& row : rows) {
        // A new frame for each row keeps one row's request from sharing a frame with the next,
        // lower or higher one.
        ++world_frame_counter;
        record->requestDetail(row.value);
        // The value is multiplied by lodAmp, lodBias is added, and the result is clamped to 0 to
        // 1: 0.6 * 2 - 0.5 = 0.7, while 0.2 gives -0.1 and so 0, and 0.9 gives 1.3 and so 1.
        EXPECT_EQ(record->requestedDetail, row.expected) << row.value;
    }
}

TEST_F(RenderInstance, UpdateSettlesUnattachedBonesAndQueuesEmitters) {
    RenderInstanceResource* record = instance("bone 0 1 0 0 0  0 1 0 0  0 0 1 0  4 5 6 1\r\nbone "
                                              "99 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\r\n");
    RenderInstanceData& data = record->data;
    T_List deferred;
    EXPECT_EQ(record->update(1.0f, &deferred), 1);
    RenderBone* loose = data.findBoneByName("bone00");
    // With attachment id 0 the world matrix is simply the local one, so the bone is finished and
    // leaves the changed list. The bone with id 99 stays linked, because update does not settle
    // attached bones.
    EXPECT_EQ(loose->world.m[3][1], 5.0f);
    EXPECT_FALSE(loose->isLinked(1));
    EXPECT_TRUE(data.findBoneByName("bone01")->isLinked(1));
    EXPECT_TRUE(deferred.isEmpty());

    data.setParticleEmitter(16, 4.0f, 4.0f, 0, 0);
    ASSERT_NE(data.emitter, nullptr);
    EXPECT_EQ(record->update(1.0f, &deferred), 1);
    ASSERT_FALSE(deferred.isEmpty());
    EXPECT_EQ(static_cast<RefNode*>(deferred.first())->ref.target(), record);
    // The loop ends only because deleting a node also takes it out of the list; the queued nodes
    // are the caller's to delete.
    while (T_ListNode* node = deferred.first()) {
        delete node;
    }
    record->unload(1);
    // Unloading the record gives its emitter back exactly once.
    EXPECT_EQ(res_stand_ins.count("deleteEmitter"), 1);
}

TEST_F(RenderInstance, OnlyAPhysicsInstanceGivesABonePose) {
    auto* physics = static_cast<PhysicsInstanceResource*>(loaded(UC_IPHYSICS, 0x00010050, ""));
    physics->data.pose = translation(10, 20, 30);
    physics->data.vectors[0] = {1, 2, 3};
    make(UC_TEXTURE, 0x00010051);
    RenderInstanceResource* record =
        instance("bone 65616 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\r\n" // the physics instance, plain
                 "bone 65616 1 0 0 0  0 1 0 0  0 0 1 0  1 0 0 1\r\n" // the same, offset
                 "bone 65617 1 0 0 0  0 1 0 0  0 0 1 0  7 0 0 1\r\n"); // a texture
    RenderInstanceData& data = record->data;
    // 65616 is 0x00010050, the physics instance, and 65617 is 0x00010051, the texture. The second
    // pass shows that bones following a physics instance stay in the changed list, to be followed
    // again.
    for (int frame = 0; frame < 2; ++frame) {
        record->updateWorldTreeNode();
    }
    RenderBone* plain = data.findBoneByName("bone00");
    RenderBone* offset = data.findBoneByName("bone01");
    RenderBone* other = data.findBoneByName("bone02");
    EXPECT_EQ(plain->world.m[3][0], 10.0f);
    EXPECT_EQ(plain->vectors[0].y, 2.0f);
    EXPECT_TRUE(plain->isLinked(1));
    // The local offset is added to the pose, 1 + 10 = 11. A texture has no pose to give, so its
    // bone keeps the local 7 and leaves the list.
    EXPECT_EQ(offset->world.m[3][0], 11.0f);
    EXPECT_TRUE(offset->isLinked(1));
    EXPECT_EQ(other->world.m[3][0], 7.0f);
    EXPECT_FALSE(other->isLinked(1));
}

TEST_F(RenderInstance, TheWorldTreeUpdateCentresTheBoundOnTheReferenceBone) {
    struct Row {
        int mode;
        Vector3 extent;
        bool animated;
        float radius;
        float x; // expected centre x
    };
    const Row rows[] = {
        {BOUND_AABB, {3, 4, 0}, false, 5.0f, 0.5f},
        {BOUND_SPHERE, {2, 0, 0}, false, 2.0f, 0.5f},
        {BOUND_INF, {1, 1, 1}, false, 0.0f, 0.5f},
        {BOUND_SPHERE, {2, 0, 0}, true, 2.0f, 0.9f},
    };
    uint32_t n = 0;
    for (const Row& row : rows) {
        RenderInstanceResource* record = instance(
            std::string(row.animated ? "animation 48\r\n" : "") +
                "bone 0 1 0 0 0  0 1 0 0  0 0 1 0  9 0 0 1\r\nbone 0 1 0 0 0  0 1 0 0  0 0 1 0  "
                "5 0 0 1\r\n",
            0x00010300 + n++);
        // "ab" sorts before "bone00": the first bone, unless animations ask for "bone00".
        record->data.findBone(record->data.getBoneId("ab"))->world = translation(5, 0, 0);
        RenderBone* bone00 = record->data.findBoneByName("bone00");
        record->update(1.0f, nullptr);
        EXPECT_EQ(bone00->world.m[3][0], 9.0f);
        record->bound.mode = row.mode;
        record->bound.extent = row.extent;
        record->updateWorldTreeNode();
        EXPECT_EQ(record->bound.mode, BOUND_SPHERE);
        // The bound becomes a sphere whatever its mode was: the box extent (3, 4, 0) gives its
        // length 5 as radius, a sphere keeps its 2, and BOUND_INF ends with 0.
        EXPECT_FLOAT_EQ(record->bound.extent.x, row.radius);
        // The centre is a tenth of the reference bone's world position: 5 gives 0.5 for "ab", and
        // 9 gives 0.9 for bone00 once an animation is present.
        EXPECT_FLOAT_EQ(record->bound.center.x, row.x);
    }
    // Without bones there is no reference to centre on, so mode and centre stay as they were.
    RenderInstanceResource* bare = instance("", 0x00010400);
    bare->bound.mode = BOUND_AABB;
    bare->bound.center = {1, 2, 3};
    bare->updateWorldTreeNode();
    EXPECT_EQ(bare->bound.mode, BOUND_AABB);
    EXPECT_EQ(bare->bound.center.y, 2.0f);
}

TEST_F(RenderInstance, AnIkTargetMakesItIkDriven) {
    RenderInstanceResource* record = instance("");
    EXPECT_EQ(record->isIkDriven(), 0);
    ResourceRef target;
    target.setId(0x00010010);
    // A stored target is enough to count as IK driven; no skeleton has to be prepared first.
    record->data.addIkTarget(0, target, 0x8000);
    EXPECT_EQ(record->isIkDriven(), 1);
}

} // namespace

/*
 * Checks how a skeleton instance turns a pose into a world matrix and a skinning matrix for each
 * bone. A skeleton is parsed from a fixture and attached, then computeBones() runs on a pose, and
 * the results are compared with the identity or with products worked out separately. Overrides and
 * a skeleton that changes after attaching are covered too. The instance keeps a pointer to its
 * skeleton, so the skeleton is declared first and outlives it.
 */
#include "render/SkeletonInstance.h"

#include "render/Pose.h"
#include "render/Skeleton.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/math_expect.h"
#include "tests/render/AnimationTest.h"

namespace {

using SkeletonInstanceTest = AnimationTest;

Matrix4 identity4() {
    Matrix4 m;
    m.setIdentity();
    return m;
}

// Returns void because ASSERT_EQ leaves a function by a plain return. It may be called again on a
// skeleton that is already filled, as the last test does.
void parse_fixture(Skeleton& skeleton, const char* name) {
    std::string text = animation_fixture(name);
    ASSERT_EQ(skeleton.parse(text.data(), static_cast<int>(text.size())), 1);
}

// Within rounding, which grows with the figure's size and depth.
TEST_F(SkeletonInstanceTest, TheRestStateSkinsToTheIdentity) {
    struct Case {
        const char* name;
        float tolerance;
    } cases[] = {{"one.skeleton", 1e-5f}, {"two.skeleton", 1e-5f}, {"twenty.skeleton", 1e-4f}};
    for (const Case& c : cases) {
        const char* name = c.name;
        Skeleton skeleton;
        parse_fixture(skeleton, name);
        SkeletonInstance instance;
        ASSERT_EQ(instance.attachSkeleton(&skeleton), 1);
        ASSERT_EQ(instance.boneCount(), skeleton.boneCount);
        // Attaching alone already has to leave usable matrices, before any pose has been computed.
        for (int i = 0; i < skeleton.boneCount; ++i) {
            EXPECT_LT(max_difference(instance.bones[i].skinning, identity4()), c.tolerance)
                << name << " attached, bone " << i;
            EXPECT_EQ(instance.bones[i].overridden, 0);
        }
        // The caller owns the pose and deletes it.
        Pose* rest = skeleton.createRestPose();
        ASSERT_NE(rest, nullptr);
        // Skinning is the inverse rest matrix times the world matrix, so in the rest pose the two
        // cancel.
        instance.computeBones(*rest);
        for (int i = 0; i < skeleton.boneCount; ++i) {
            EXPECT_LT(max_difference(instance.bones[i].skinning, identity4()), c.tolerance)
                << name << " rest pose, bone " << i;
        }
        delete rest;
    }
}

// W = L W(parent) down the hierarchy, as glm composes the same local matrices.
TEST_F(SkeletonInstanceTest, ComputedWorldMatricesComposeDownTheHierarchy) {
    Skeleton skeleton;
    parse_fixture(skeleton, "twenty.skeleton");
    SkeletonInstance instance;
    ASSERT_EQ(instance.attachSkeleton(&skeleton), 1);
    Pose* pose = skeleton.createRestPose();
    ASSERT_NE(pose, nullptr);
    for (int i = 0; i < pose->count; ++i) {
        // Each bone is bent differently so that a mixed-up parent shows. Bone 0 stays at rest,
        // while bone 10 turns by 1 radian and moves by 1 along x.
        float a = 0.1f * static_cast<float>(i);
        glm::quat q = glm::angleAxis(a, glm::normalize(glm::vec3(1.0f, a, 0.5f)));
        pose->bones[i].rotation = from_glm(q);
        pose->bones[i].position.x += a;
    }
    instance.computeBones(*pose);
    std::vector<glm::mat4> world(20);
    // Follows the skeleton's own linked order instead of the indices, because world[parent] has to
    // be filled before a child uses it.
    for (int i = skeleton.first; i >= 0; i = skeleton.bones[i].next) {
        const PoseBone& bone = pose->bones[i];
        // glm builds the column-vector matrix; transposed it is the local
        // row-vector matrix, and glm_bridge keeps products in our order.
        glm::vec3 offset(bone.position.x, bone.position.y, bone.position.z);
        glm::mat4 local = glm::transpose(glm::translate(glm::mat4(1.0f), offset) *
                                         glm::mat4_cast(to_glm(bone.rotation)));
        int parent = skeleton.bones[i].parent;
        world[i] = parent < 0 ? local : local * world[parent];
        EXPECT_LT(max_difference(instance.bones[i].world, from_glm4(world[i])), 1e-4f) << i;
        // With row vectors the left factor applies first: a vertex goes into the bone's rest
        // space, then out through its present world matrix.
        glm::mat4 skinning = to_glm(skeleton.bones[i].inverseRest) * world[i];
        EXPECT_LT(max_difference(instance.bones[i].skinning, from_glm4(skinning)), 1e-4f) << i;
    }
    delete pose;
}

TEST_F(SkeletonInstanceTest, AnOverriddenBoneTakesItsMatrixAndItsChildrenFollow) {
    Skeleton skeleton;
    parse_fixture(skeleton, "two.skeleton");
    SkeletonInstance instance;
    ASSERT_EQ(instance.attachSkeleton(&skeleton), 1);
    Pose* pose = skeleton.createRestPose();
    Matrix4 placed = from_glm4(glm::translate(glm::mat4(1.0f), glm::vec3(7, 8, 9)) *
                               glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0, 1, 0)));
    instance.setOverride(0, placed);
    // Indices 2 and -1 lie just outside a skeleton of two bones, one on each side, and must not
    // mark any bone.
    instance.setOverride(2, identity4());
    instance.setOverride(-1, identity4());
    instance.computeBones(*pose);
    // Compared exactly, since an override is taken over as it is and not composed from the pose.
    EXPECT_EQ(max_difference(instance.bones[0].world, placed), 0.0f);
    EXPECT_EQ(instance.bones[1].overridden, 0);
    Matrix4 child;
    // Bone 1 keeps its local matrix from the file, applied before the parent's overriding matrix.
    child.setProduct(skeleton.bones[1].file, placed);
    EXPECT_LT(max_difference(instance.bones[1].world, child), 1e-5f);

    instance.clearOverrides();
    instance.computeBones(*pose);
    EXPECT_LT(max_difference(instance.bones[0].skinning, identity4()), 1e-5f);
    delete pose;
}

TEST_F(SkeletonInstanceTest, ASkeletonParsedAgainIsNotWalkedPastTheRecords) {
    Skeleton skeleton;
    parse_fixture(skeleton, "one.skeleton");
    SkeletonInstance instance;
    ASSERT_EQ(instance.attachSkeleton(&skeleton), 1);
    // The instance still holds records for one bone while its skeleton now links twenty. A walk
    // along the skeleton's list would run off the end of them, so the count has to drop to 0.
    parse_fixture(skeleton, "twenty.skeleton");
    EXPECT_EQ(instance.boneCount(), 0);
    Pose* pose = skeleton.createRestPose();
    instance.computeBones(*pose);
    // Bone 5 exists in the new skeleton but has no record in the instance.
    instance.setOverride(5, identity4());
    delete pose;
    // Frees the bone records only; the pointer to the skeleton stays as it was.
    rnd_free_owned_array(&instance);
    EXPECT_EQ(instance.bones, nullptr);
    EXPECT_EQ(instance.skeleton, &skeleton);
}

} // namespace

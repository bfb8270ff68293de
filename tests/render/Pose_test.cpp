/*
 * Checks blending and weight setting on poses against glm's results for the same inputs. A bone
 * whose own weight is zero takes over the other bone whole; with any other own weight in the table
 * the other's weight is the blend factor, and the own weight and angles stay. The second test uses
 * poses of five and two bones to show where blending stops.
 */
#include "render/Pose.h"

#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/math_expect.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The quaternion turns about x and takes half the angle: 0.4 gives sin 0.2 and cos 0.2. The
// position follows from x, so 5 gives (5, 10, -5).
PoseBone bone_of(float weight, float angle, float x) {
    PoseBone bone{};
    bone.weight = weight;
    bone.rotation = Quaternion{std::sin(angle / 2), 0.0f, 0.0f, std::cos(angle / 2)};
    bone.angles[0] = angle;
    bone.position.set(x, 2.0f * x, -x);
    return bone;
}

TEST(Pose, BlendCopiesIntoWeightZeroAndOtherwiseSlerpsAndLerpsByTheOthersWeight) {
    struct Case {
        float own;
        float other;
    } cases[] = {{0.0f, 0.3f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.3f},
                 {0.5f, 1.0f}, {1.0f, 0.0f}, {0.2f, 0.75f}};
    for (const Case& c : cases) {
        Pose own;
        Pose other;
        ASSERT_EQ(own.allocate(1), 1);
        ASSERT_EQ(other.allocate(1), 1);
        own.bones[0] = bone_of(c.own, 0.4f, 1.0f);
        other.bones[0] = bone_of(c.other, -1.1f, 5.0f);
        PoseBone before = own.bones[0];
        own.blend(other);
        const PoseBone& out = own.bones[0];
        if (c.own == 0.0f) {
            // Comparing the bytes covers weight and angles too, even when both weights are zero.
            EXPECT_EQ(std::memcmp(&out, &other.bones[0], sizeof out), 0) << c.other;
            continue;
        }
        glm::quat expected =
            glm::slerp(to_glm(before.rotation), to_glm(other.bones[0].rotation), c.other);
        EXPECT_LT(rotation_difference(out.rotation, from_glm(expected)), 1e-5f);
        // With an other weight of 0.3, x goes from 1 to 1 + 0.3 * 4 = 2.2.
        glm::vec3 position = glm::mix(glm::vec3(1, 2, -1), glm::vec3(5, 10, -5), c.other);
        EXPECT_LT(max_difference(out.position, Vector3{position.x, position.y, position.z}), 1e-5f);
        EXPECT_EQ(out.weight, c.own);
        EXPECT_EQ(out.angles[0], before.angles[0]);
    }
}

TEST(Pose, SetWeightsReachesEveryBoneAndBlendStopsAtTheShorterPose) {
    Pose pose;
    ASSERT_EQ(pose.allocate(5), 1);
    pose.setWeights(0.25f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pose.bones[i].weight, 0.25f);
    }
    Pose shorter;
    ASSERT_EQ(shorter.allocate(2), 1);
    shorter.bones[1] = bone_of(0.5f, 1.0f, 3.0f);
    pose.setWeights(0.0f);
    pose.blend(shorter);
    EXPECT_EQ(pose.bones[1].weight, 0.5f);
    EXPECT_EQ(pose.bones[4].weight, 0.0f);
    shorter.blend(pose);
    pose.release();
    EXPECT_EQ(pose.count, 0);
    EXPECT_EQ(pose.bones, nullptr);
}

} // namespace

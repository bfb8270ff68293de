/*
 * Checks how named bone chains become a flat table of weighted entries, and how solving that table
 * bends a pose towards a target. The first tests build small skeletons from parent lists and
 * compare chains and entries directly. The limit tests treat angles as points on a circle. The arm
 * tests share one skeleton, instance, pose and table: they set a target, solve, which changes the
 * pose in place, and then compute the bones again to measure where the effector went.
 */
#include "render/IkChains.h"

#include "render/Pose.h"
#include "render/Skeleton.h"
#include "render/SkeletonInstance.h"
#include "tests/fixtures/math_expect.h"
#include "tests/render/AnimationTest.h"

#include <cmath>
#include <cstring>

namespace {

using IkChainsTest = AnimationTest;

// ASSERT_EQ returns from the function it stands in, which is why this helper has to return void.
void parse(Skeleton& skeleton, const std::string& text) {
    ASSERT_EQ(skeleton.parse(text.data(), static_cast<int>(text.size())), 1);
}

// One expected table entry. The two sides are indices of other entries in the same table, towards
// the root and towards the chain's end, and -1 marks an end of the chain.
struct EntryRow {
    int bone;
    int parentSide;
    int childSide;
    int chain;
    float weight;
};

// B0 - B1 - B2 - B3 with B4 on B1: chains B3 up two, B4 alone, B4 up one.
TEST_F(IkChainsTest, EntriesComeInBoneGroupsDeeperFirstWithFallingWeights) {
    Skeleton skeleton;
    parse(skeleton, skeleton_text({-1, 0, 1, 2, 1}));
    Vector3 offset{0, 1, 0};
    EXPECT_EQ(skeleton.addIkChain("long", "B3", 2, offset), 0);
    EXPECT_EQ(skeleton.addIkChain("short", "B4", 0, offset), 1);
    EXPECT_EQ(skeleton.addIkChain("pair", "B4", 1, offset), 2);
    // The start bone is found by walking up from the end bone: B3 up two is B1, B4 up none is B4
    // itself.
    EXPECT_EQ(skeleton.chains[0].startBone, 1);
    EXPECT_EQ(skeleton.chains[1].startBone, 4);
    EXPECT_EQ(skeleton.chains[2].startBone, 1);
    IkChains* table = skeleton.buildIkChains();
    ASSERT_NE(table, nullptr);
    // A weight is the square of the bone's place counted from the chain's start over the chain's
    // bone count, so three bones give 1, (2/3)^2 = 4/9 and (1/3)^2 = 1/9. Bones run by depth, B3,
    // then B2 and B4, then B1, and a bone in two chains has one entry for each. Chain 0 is
    // therefore linked through entries 0, 1 and 4.
    const EntryRow expected[] = {
        {3, 1, -1, 0, 1.0f}, {2, 4, 0, 0, 4.0f / 9.0f},  {4, -1, -1, 1, 1.0f},
        {4, 5, -1, 2, 1.0f}, {1, -1, 1, 0, 1.0f / 9.0f}, {1, -1, 3, 2, 0.25f},
    };
    ASSERT_EQ(table->entryCount, 6);
    for (int i = 0; i < 6; ++i) {
        const IkEntry& entry = table->entries[i];
        EXPECT_EQ(entry.bone, expected[i].bone) << i;
        EXPECT_EQ(entry.parentSide, expected[i].parentSide) << i;
        EXPECT_EQ(entry.childSide, expected[i].childSide) << i;
        EXPECT_EQ(entry.chain, expected[i].chain) << i;
        EXPECT_FLOAT_EQ(entry.weight, expected[i].weight) << i;
    }
    // With no chain added in between, a second build hands back the same table.
    EXPECT_EQ(skeleton.buildIkChains(), table);
}

TEST_F(IkChainsTest, ChainLengthsCountBonesAndStopAtARoot) {
    struct Case {
        int length;
        std::vector<float> weights;
        int start;
    } cases[] = {
        {0, {1.0f}, 3},
        {2, {1.0f, 4.0f / 9.0f, 1.0f / 9.0f}, 1},
        {10, {1.0f, 0.5625f, 0.25f, 0.0625f}, 0},
    };
    // Each case needs a fresh skeleton, since adding "c" again would return the first chain
    // unchanged. Length 10 runs out at the root after four bones, and the weights use those four:
    // 1, (3/4)^2 = 0.5625, 0.25 and 0.0625.
    for (const Case& c : cases) {
        Skeleton skeleton;
        parse(skeleton, skeleton_text({-1, 0, 1, 2}));
        skeleton.addIkChain("c", "B3", c.length, Vector3{0, 0, 0});
        EXPECT_EQ(skeleton.chains[0].startBone, c.start);
        IkChains* table = skeleton.buildIkChains();
        ASSERT_EQ(table->entryCount, static_cast<int>(c.weights.size())) << c.length;
        for (int i = 0; i < table->entryCount; ++i) {
            EXPECT_FLOAT_EQ(table->entries[i].weight, c.weights[i]);
            EXPECT_EQ(table->entries[i].bone, 3 - i);
        }
    }
}

TEST_F(IkChainsTest, AKnownNameKeepsTheTableAndANewChainRebuildsIt) {
    Skeleton skeleton;
    parse(skeleton, skeleton_text({-1, 0, 1}));
    EXPECT_EQ(skeleton.addIkChain("arm", "B2", 1, Vector3{0, 0, 0}), 0);
    IkChains* table = skeleton.buildIkChains();
    // A known name returns its old index and ignores the new bone, length and offset, so the built
    // table still fits.
    EXPECT_EQ(skeleton.addIkChain("arm", "B1", 0, Vector3{1, 1, 1}), 0);
    EXPECT_EQ(skeleton.built, table);
    EXPECT_EQ(skeleton.chains[0].endBone, 2);
    EXPECT_EQ(skeleton.addIkChain("leg", "B1", 0, Vector3{0, 0, 0}), 1);
    // The new chain drops the built table, so a pointer taken before this must be fetched again.
    // The rebuilt one holds two entries for "arm" and one for "leg".
    EXPECT_EQ(skeleton.built, nullptr);
    EXPECT_EQ(skeleton.buildIkChains()->entryCount, 3);
}

// A chain whose end bone is missing keeps its index, holds no entries and is
// never solved.
TEST_F(IkChainsTest, AChainOnAMissingBoneHasNoEntriesAndIsNotSolved) {
    Skeleton skeleton;
    parse(skeleton, skeleton_text({-1, 0}));
    EXPECT_EQ(skeleton.addIkChain("lost", "Nowhere", 3, Vector3{0, 0, 0}), 0);
    EXPECT_EQ(skeleton.chains[0].endBone, -1);
    EXPECT_EQ(skeleton.chains[0].startBone, -1);
    // The name is already taken, so giving it a bone that exists does not repair the chain.
    EXPECT_EQ(skeleton.addIkChain("lost", "B1", 0, Vector3{0, 0, 0}), 0);
    IkChains* table = skeleton.buildIkChains();
    EXPECT_EQ(table->entryCount, 0);
    table->setTarget(0, Vector3{1, 2, 3});
    SkeletonInstance instance;
    instance.attachSkeleton(&skeleton);
    Pose* pose = skeleton.createRestPose();
    EXPECT_EQ(table->solve(*pose, instance), 0);
    EXPECT_EQ(skeleton.addIkChain("found", "B1", 1, Vector3{0, 0, 0}), 1);
    table = skeleton.buildIkChains();
    EXPECT_EQ(table->entryCount, 2);
    // Chain numbers in the entries are indices into the skeleton's chains, so the empty chain 0
    // still counts and "found" is 1.
    EXPECT_EQ(table->entries[0].chain, 1);
    delete pose;
}

TEST(IkLimits, LimitsAreCircularAndAnAngleOutsideGoesToTheNearerOne) {
    // A minimum above the maximum means the range runs through pi: 3.0 to -3.0 is a narrow arc of
    // about 0.28. Distance is also measured around the circle, so -3.0 is 2.28 from 1.0 but 0.78
    // from 2.5. Angle 0.0 is equally far from 3.0 and -3.0 and goes to the maximum. An angle
    // inside comes back as given, not shifted by a turn.
    struct Case {
        float angle;
        float minimum;
        float maximum;
        bool inside;
        float clamped;
    } cases[] = {
        {3.1f, 3.0f, -3.0f, true, 3.1f},
        {-3.1f, 3.0f, -3.0f, true, -3.1f},
        {0.0f, 3.0f, -3.0f, false, -3.0f},
        {2.9f, 3.0f, -3.0f, false, 3.0f},
        {1.0f, -0.5f, 0.5f, false, 0.5f},
        {-1.0f, -0.5f, 0.5f, false, -0.5f},
        {3.0f, -0.5f, 0.5f, false, 0.5f},
        {-3.0f, 1.0f, 2.5f, false, 2.5f}, // nearer to 2.5 across pi
        {0.2f, -0.5f, 0.5f, true, 0.2f},
        {-3.0f, 2.5f, 3.5f, true, -3.0f}, // 2 pi later it is 3.28
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rnd_ik_inside_limits(c.angle, c.minimum, c.maximum), c.inside) << c.angle;
        EXPECT_FLOAT_EQ(rnd_ik_clamp_to_limits(c.angle, c.minimum, c.maximum), c.clamped)
            << c.angle << " in " << c.minimum << ".." << c.maximum;
    }
    EXPECT_NEAR(rnd_ik_outside_by(1.0f, -0.5f, 0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(rnd_ik_outside_by(3.1f, 3.0f, -3.0f), 0.0f);
}

// The right arm of the twenty-bone figure: upper arm, forearm and hand.
class ArmTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        std::string text = animation_fixture("twenty.skeleton");
        ASSERT_EQ(skeleton.parse(text.data(), static_cast<int>(text.size())), 1);
        // Two bones up from the hand gives the three bones 17 to 19 that the checks below use.
        ASSERT_EQ(skeleton.addIkChain("arm", "RightHand", 2, kOffset), 0);
        ASSERT_EQ(instance.attachSkeleton(&skeleton), 1);
        pose = skeleton.createRestPose();
        table = skeleton.buildIkChains();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        delete pose;
        AnimationTest::TearDown();
    }

    // The effector in the model's space after computing the bones.
    Vector3 effector() {
        // The bones are computed from the current pose on each call, so a call after solve sees
        // the solved rotations.
        instance.computeBones(*pose);
        Vector3 out;
        instance.bones[19].world.transformPoint(kOffset, out);
        return out;
    }

    // Where the hand reaches with the elbow and shoulder bent.
    Vector3 reachedWhenBent() {
        // The target comes from a real bend of the same arm, which guarantees that its length can
        // reach it. The shared pose is left alone, but the instance keeps the bent bones until
        // they are computed again.
        Pose* bent = skeleton.createRestPose();
        bent->bones[17].rotation.setFromEuler(0.2f, -0.4f, 0.3f);
        bent->bones[18].rotation.setFromEuler(0.0f, 0.9f, 0.0f);
        instance.computeBones(*bent);
        Vector3 target;
        instance.bones[19].world.transformPoint(kOffset, target);
        delete bent;
        return target;
    }

    void expectInsideLimits() {
        for (int bone = 17; bone < 20; ++bone) {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_TRUE(rnd_ik_inside_limits(pose->bones[bone].angles[axis],
                                                 skeleton.bones[bone].limitMin[axis],
                                                 skeleton.bones[bone].limitMax[axis]))
                    << bone << " " << axis;
            }
        }
    }

    static float distance(const Vector3& a, const Vector3& b) {
        return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.length();
    }

    const Vector3 kOffset{1.0f, 0.0f, 0.0f};
    Skeleton skeleton;
    SkeletonInstance instance;
    Pose* pose = nullptr;
    IkChains* table = nullptr;
};

TEST_F(ArmTest, NoTargetChangesNothing) {
    std::vector<PoseBone> before(pose->bones, pose->bones + pose->count);
    EXPECT_EQ(table->solve(*pose, instance), 0);
    // Comparing bytes also catches a rotation that was written back with a tiny rounding change.
    EXPECT_EQ(std::memcmp(before.data(), pose->bones, sizeof(PoseBone) * before.size()), 0);
    table->setTarget(0, Vector3{1, 2, 3});
    table->clearTargets();
    EXPECT_EQ(table->solve(*pose, instance), 0);
    EXPECT_EQ(std::memcmp(before.data(), pose->bones, sizeof(PoseBone) * before.size()), 0);
}

TEST_F(ArmTest, ATargetOnTheEffectorSettlesInOneIterationWithTheRotationsKept) {
    std::vector<PoseBone> before(pose->bones, pose->bones + pose->count);
    table->setTarget(0, effector());
    EXPECT_EQ(table->solve(*pose, instance), 1);
    for (int i = 0; i < pose->count; ++i) {
        // Solving may rewrite the rotations even when nothing has to move, so they are compared
        // within a tolerance and not byte for byte.
        EXPECT_LT(rotation_difference(pose->bones[i].rotation, before[i].rotation), 1e-5f) << i;
    }
    expectInsideLimits();
}

TEST_F(ArmTest, AReachableTargetDrawsTheEffectorNearerWithinTheLimits) {
    Vector3 target = reachedWhenBent();
    // Taken after the target on purpose: this call puts the instance's bones back to the rest
    // pose.
    Vector3 start = effector();
    table->setTarget(0, target);
    int rounds = table->solve(*pose, instance);
    EXPECT_GE(rounds, 1);
    EXPECT_LE(rounds, 4);
    EXPECT_LT(distance(effector(), target), 0.5f * distance(start, target));
    expectInsideLimits();
}

// Above an overridden bone the target is taken into that bone's space.
TEST_F(ArmTest, AnOverriddenAncestorCarriesTheTarget) {
    Matrix4 moved;
    moved.setIdentity();
    moved.m[3][0] = 50.0f;
    moved.m[3][1] = 12.0f;
    // The override is set before the target and the start are measured, so both positions include
    // the moved bone.
    instance.setOverride(5, moved); // UpperChest, above the shoulder
    Vector3 target = reachedWhenBent();
    Vector3 start = effector();
    table->setTarget(0, target);
    EXPECT_GE(table->solve(*pose, instance), 1);
    EXPECT_LT(distance(effector(), target), 0.5f * distance(start, target));
    expectInsideLimits();
}

} // namespace

/*
 * Runs skeleton text through Skeleton::parse and compares the bones it leaves with expected
 * values, partly computed with glm. The text comes from fixture files or is put together by
 * bone_text and skeleton_text, which lets a test vary one line or one parent. Parsing comes first
 * in each test, since the bone order, the inverse rest matrices, the rest pose and the name lookup
 * are all read from the parsed skeleton. A return of 1 goes with the whole bones found, even none,
 * while a return of 0 goes with an emptied skeleton.
 */
#include "render/Skeleton.h"

#include "render/Pose.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/math_expect.h"
#include "tests/render/AnimationTest.h"

#include <cstring>

namespace {

using SkeletonTest = AnimationTest;

// The text is often a temporary that is gone once the calling statement ends, so the later checks
// rely on parse keeping no pointer into it.
Skeleton* parsed(Skeleton& skeleton, const std::string& text) {
    EXPECT_EQ(skeleton.parse(text.data(), static_cast<int>(text.size())), 1);
    return &skeleton;
}

std::vector<int> order_of(const Skeleton& skeleton) {
    std::vector<int> order;
    // A negative index ends the list. The size limit stops a list that runs in a circle after 65
    // entries, so a broken order fails its comparison instead of hanging the test.
    for (int i = skeleton.first; i >= 0 && order.size() <= 64; i = skeleton.bones[i].next) {
        order.push_back(i);
    }
    return order;
}

// The rows of the writer's Ry(yaw) Rx(pitch) Rz(roll) in degrees: the columns
// of glm's matrix.
glm::mat3 writer_rotation(float yaw, float pitch, float roll) {
    return glm::mat3(
        glm::eulerAngleYXZ(glm::radians(yaw), glm::radians(pitch), glm::radians(roll)));
}

TEST_F(SkeletonTest, TheWritersBonesReadBackWithNamesRowsDecimetresAndLimits) {
    Skeleton skeleton;
    parsed(skeleton, animation_fixture("two.skeleton"));
    ASSERT_EQ(skeleton.boneCount, 2);
    EXPECT_STREQ(skeleton.bones[0].name, "Base");
    EXPECT_STREQ(skeleton.bones[1].name, "Tip");
    EXPECT_EQ(skeleton.bones[0].parent, -1);
    EXPECT_EQ(skeleton.bones[1].parent, 0);

    glm::mat3 rotations[2] = {writer_rotation(15, 0, 5), writer_rotation(-10, 25, 0)};
    const float positions[2][3] = {{0.0f, 2.0f, 0.0f}, {0.0f, 3.5f, 0.4f}};
    for (int b = 0; b < 2; ++b) {
        const Matrix4& file = skeleton.bones[b].file;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(file.m[r][c], rotations[b][r][c], 1e-6f) << b << " " << r << c;
            }
            // Translation sits in row 3, so column 3 must be exactly 0, 0, 0, 1. The other entries
            // come through text and trigonometry and get a tolerance.
            EXPECT_EQ(file.m[r][3], 0.0f);
            EXPECT_NEAR(file.m[3][r], positions[b][r], 1e-6f);
        }
        EXPECT_EQ(file.m[3][3], 1.0f);
    }
    // Minimum and maximum alternate by axis: axis 1 takes entries 2 and 3, -45 and 45 degrees,
    // which the skeleton must hold in radians, about -0.785 and 0.785.
    const float degrees[6] = {-60, 60, -45, 45, -30, 30};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(skeleton.bones[1].limitMin[axis], glm::radians(degrees[2 * axis]), 1e-6f);
        EXPECT_NEAR(skeleton.bones[1].limitMax[axis], glm::radians(degrees[2 * axis + 1]), 1e-6f);
    }
}

TEST_F(SkeletonTest, NamesDropOnlyTheirLineEnds) {
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {
        {"Bone1\r\n", "Bone1"}, {"Bone1\n", "Bone1"}, {"Upper Arm\r\n", "Upper Arm"},
        {"\r\n", ""},           {"X\n", "X"},
    };
    for (const Case& c : cases) {
        std::string text = bone_text("N", -1);
        // The three characters replaced are the name N and its CR LF, so the rest of the bone
        // stays the same whichever line end the case brings.
        text.replace(0, 3, c.line);
        Skeleton skeleton;
        parsed(skeleton, text);
        ASSERT_EQ(skeleton.boneCount, 1) << c.line;
        EXPECT_STREQ(skeleton.bones[0].name, c.name);
    }
}

// Any line that does not give its two numbers puts every limit of the bone at
// a full turn.
TEST_F(SkeletonTest, LimitLinesWithoutSixNumbersGiveAFullTurnOnEveryAxis) {
    const char* cases[] = {
        "-1, 1\r\nnone\r\n-1, 1",
        "-1, 1\r\n-1\r\n-1, 1",
        "-1 1\r\n-1, 1\r\n-1, 1",
        "\r\n\r\n",
    };
    // In the first three cases just one line is bad, by a word, a missing number or a missing
    // comma, yet the axes with good lines must lose their limits too.
    for (const char* limits : cases) {
        Skeleton skeleton;
        parsed(skeleton, bone_text("B", -1, "0,0,0", limits));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(skeleton.bones[0].limitMin[axis], -3.1415927f) << limits;
            EXPECT_EQ(skeleton.bones[0].limitMax[axis], 3.1415927f) << limits;
        }
    }
    // The counterpart: with three good lines the numbers are kept as written, already in radians,
    // so "-2, 0.5" gives axis 1 exactly -2 and 0.5.
    Skeleton kept;
    parsed(kept, bone_text("B", -1, "0,0,0", "-1, 1\r\n-2, 0.5\r\n0, 3"));
    EXPECT_EQ(kept.bones[0].limitMin[1], -2.0f);
    EXPECT_EQ(kept.bones[0].limitMax[1], 0.5f);
    EXPECT_EQ(kept.bones[0].limitMax[2], 3.0f);
}

// The order is depth first, with later siblings ahead of earlier ones. For parents {3, -1, 1, -1,
// 0} the roots are 1 and 3: root 3 leads, then its child 0 and grandchild 4, then root 1 with its
// child 2.
TEST_F(SkeletonTest, EveryBoneFollowsItsParentAndLaterRootsComeFirst) {
    struct Case {
        std::vector<int> parents;
        std::vector<int> order;
    } cases[] = {
        {{-1}, {0}},
        {{-1, 0, 1}, {0, 1, 2}},
        {{1, 2, -1}, {2, 1, 0}},
        {{-1, 0, 0}, {0, 2, 1}},
        {{-1, -1, 0, 1}, {1, 3, 0, 2}},
        {{3, -1, 1, -1, 0}, {3, 0, 4, 1, 2}},
        {{-1, -1, -1}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        Skeleton skeleton;
        parsed(skeleton, skeleton_text(c.parents));
        std::vector<int> order = order_of(skeleton);
        EXPECT_EQ(order, c.order);
        // Checks the rule itself apart from the table: a parent must have been visited before its
        // child, as a pass along the list that builds on parent results needs.
        std::vector<bool> seen(c.parents.size());
        for (int bone : order) {
            int parent = c.parents[bone];
            EXPECT_TRUE(parent < 0 || seen[parent]) << "bone " << bone;
            seen[bone] = true;
        }
    }
}

TEST_F(SkeletonTest, ParentsOutsideTheBonesOrInALoopRefuseTheFile) {
    // Covers a parent equal to the bone count, one below -1, a bone that is its own parent and
    // longer loops. In {-1, 3, 1, 2} the root is valid, but bones 1, 3 and 2 lead back to 1 and
    // never reach it.
    const std::vector<int> cases[] = {
        {-1, 2}, {-1, -2}, {0}, {-1, 1}, {1, 0}, {-1, 3, 1, 2}, {-1, 1000000}, {-1, 0, 0, 5},
    };
    for (const std::vector<int>& parents : cases) {
        Skeleton skeleton;
        std::string text = skeleton_text(parents);
        EXPECT_EQ(skeleton.parse(text.data(), static_cast<int>(text.size())), 0);
        EXPECT_EQ(skeleton.boneCount, 0);
        EXPECT_EQ(skeleton.bones, nullptr);
        EXPECT_EQ(skeleton.first, -1);
    }
    // A refused file also empties what the skeleton held before.
    Skeleton skeleton;
    parsed(skeleton, skeleton_text({-1, 0}));
    std::string loop = skeleton_text({1, 0});
    EXPECT_EQ(skeleton.parse(loop.data(), static_cast<int>(loop.size())), 0);
    EXPECT_EQ(skeleton.boneCount, 0);
}

// A bone cut short at the end is dropped without refusing the file: parse still answers 1, even
// for empty text, unlike the 0 for a bad parent.
TEST_F(SkeletonTest, OnlyWholeBonesAreRead) {
    std::string text = animation_fixture("two.skeleton");
    ASSERT_FALSE(text.empty());
    struct Case {
        std::string data;
        int bones;
    } cases[] = {
        {text + "Extra\r\n-1\r\n", 2},
        {text + "X", 2},
        {text.substr(0, text.size() - 2), 2}, // the last line without its CR LF
        {text.substr(0, text.size() / 2 + 10), 1},
        {text.substr(0, 5), 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        Skeleton skeleton;
        parsed(skeleton, c.data);
        EXPECT_EQ(skeleton.boneCount, c.bones) << c.data.size();
        // Walking the list as well shows that a dropped bone is not left linked into the order.
        EXPECT_EQ(order_of(skeleton).size(), static_cast<std::size_t>(c.bones));
    }
}

TEST_F(SkeletonTest, RestMatricesInvertTheRestWorldMatrices) {
    Skeleton one;
    parsed(one, animation_fixture("one.skeleton"));
    ASSERT_EQ(one.boneCount, 1);
    const SkeletonBone& bone = one.bones[0];
    // A root has no parent, so its world matrix is its file matrix and one inversion gives the
    // expected value.
    Matrix4 inverse = from_glm4(glm::inverse(to_glm(bone.file)));
    EXPECT_LT(max_difference(bone.inverseRest, inverse), 1e-5f);
    Matrix4 rotation = bone.file;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    EXPECT_LT(max_difference(bone.restRotation, rotation), 1e-5f);

    // Down a chain B is the inverse of F(child) F(parent).
    Skeleton two;
    parsed(two, animation_fixture("two.skeleton"));
    // With translation in row 3 points multiply from the left, so the child's matrix comes before
    // the parent's; swapping the factors would give another world matrix.
    glm::mat4 world = to_glm(two.bones[1].file) * to_glm(two.bones[0].file);
    EXPECT_LT(max_difference(two.bones[1].inverseRest, from_glm4(glm::inverse(world))), 1e-5f);
}

TEST_F(SkeletonTest, TheRestPoseHoldsEachFileMatrixAsRotationAndPosition) {
    Skeleton skeleton;
    parsed(skeleton, animation_fixture("twenty.skeleton"));
    ASSERT_EQ(skeleton.boneCount, 20);
    // The caller owns the returned pose and deletes it at the end.
    Pose* pose = skeleton.createRestPose();
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->count, 20);
    for (int i = 0; i < 20; ++i) {
        const Matrix4& file = skeleton.bones[i].file;
        // The column-vector rotation whose columns are the file's rows.
        glm::mat3 columns;
        for (int r = 0; r < 3; ++r) {
            columns[r] = glm::vec3(file.m[r][0], file.m[r][1], file.m[r][2]);
        }
        const PoseBone& bone = pose->bones[i];
        EXPECT_EQ(bone.weight, 0.0f);
        // The rotation goes through a quaternion conversion and gets a tolerance, while the
        // position must equal the file's row 3 exactly.
        EXPECT_LT(rotation_difference(bone.rotation, from_glm(glm::quat_cast(columns))), 1e-5f)
            << skeleton.bones[i].name;
        EXPECT_EQ(bone.position.x, file.m[3][0]);
        EXPECT_EQ(bone.position.y, file.m[3][1]);
        EXPECT_EQ(bone.position.z, file.m[3][2]);
    }
    delete pose;
}

TEST_F(SkeletonTest, FindBoneComparesNamesExactly) {
    Skeleton skeleton;
    parsed(skeleton, animation_fixture("twenty.skeleton"));
    // Finds the first and the last of the twenty bones; a difference in case, a mere prefix and a
    // null name each give -1.
    EXPECT_EQ(skeleton.findBone("RightHand"), 19);
    EXPECT_EQ(skeleton.findBone("Hips"), 0);
    EXPECT_EQ(skeleton.findBone("righthand"), -1);
    EXPECT_EQ(skeleton.findBone("RightHan"), -1);
    EXPECT_EQ(skeleton.findBone(nullptr), -1);
}

} // namespace

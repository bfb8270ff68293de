/*
 * Checks how bone matrices and attachments are written to a render instance through RenderRef and
 * read back. A fixture makes one instance with two bones, and each test drives the static
 * RenderRef calls with bone ids, then looks into the instance's data for the result. The order of
 * the update chain is the main witness: a bone that really was set moves to its end, so the tests
 * can tell an accepted call from one that changed something.
 */
#include "platform/Matrix4.h"
#include "platform/Ypr.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/world_frame_counter.h"
#include "tests/world/WorldBodyTest.h"
#include "world/RenderRef.h"

namespace {

// A render instance with the bones "bone00" and "bone01" under the owner.
class RenderRefBones : public WorldBodyTest {
public:
    void SetUp() override {
        WorldBodyTest::SetUp();
        ResourceRef parent;
        parent.bind(owner);
        ResourceRef noType;
        const std::uint32_t none[2] = {0, 0};
        // The instance hangs under the owner and has no render type, so the tests work on bones
        // alone, without a mesh.
        instance = static_cast<RenderInstanceResource*>(
            res_create_render_instance(parent, noType, nullptr, 2, none));
        ASSERT_NE(instance, nullptr);
        bone0 = instance->data.getBoneId("bone00");
        bone1 = instance->data.getBoneId("bone01");
    }

    RenderBone* bone(std::uint32_t id) { return instance->data.findBone(id); }
    // The bone at the end of the update chain.
    RenderBone* lastChanged() {
        // The chain runs through link 1 of the nodes, so both first and next must be asked for
        // that link. An empty chain gives null.
        DualListNode* node = instance->data.changedBones.first(1);
        while (node != nullptr && node->next(1) != nullptr) {
            node = node->next(1);
        }
        return static_cast<RenderBone*>(node);
    }

    RenderInstanceResource* instance = nullptr;
    std::uint32_t bone0 = 0;
    std::uint32_t bone1 = 0;
};

TEST_F(RenderRefBones, TheYprFormSetsAMatrixOnlyWithAPosition) {
    ResourceRef& handle = ref(instance);
    Ypr angles = {0.5f, 0.25f, 0.0f};
    world_frame_counter = 41;
    // Angles without a position still answer 1 and stamp the frame, but write no matrix. The chain
    // shows it: bone1, last since the instance was made, stays last.
    EXPECT_EQ(RenderRef::setBoneMatrixYpr(handle, bone0, nullptr, nullptr, &angles), 1);
    EXPECT_EQ(bone(bone0)->local.m[0][2], 0.0f);
    EXPECT_EQ(lastChanged(), bone(bone1));
    EXPECT_EQ(instance->data.lastSetFrame, 41u);

    Vector3 p = {1, 2, 3};
    EXPECT_EQ(RenderRef::setBoneMatrixYpr(handle, bone0, nullptr, &p, nullptr), 1);
    const Matrix4& m = bone(bone0)->local;
    // Positions are scaled by 10 on the way into the bone, so (1, 2, 3) is stored as (10, 20, 30)
    // in the fourth row.
    EXPECT_EQ(m.m[3][0], 10.0f);
    EXPECT_EQ(m.m[3][1], 20.0f);
    EXPECT_EQ(m.m[3][2], 30.0f);
    EXPECT_EQ(lastChanged(), bone(bone0));
    EXPECT_EQ(bone(bone0)->flags & RES_BONE_PLAIN, 0u);

    Matrix3 r;
    r.setIdentity();
    Vector3 origin = {0, 0, 0};
    EXPECT_EQ(RenderRef::setBoneMatrix3x3(handle, bone1, nullptr, &origin, nullptr), 1);
    EXPECT_EQ(lastChanged(), bone(bone0)); // no rotation: no matrix
    EXPECT_EQ(RenderRef::setBoneMatrix3x3(handle, bone1, nullptr, &origin, &r), 1);
    EXPECT_EQ(lastChanged(), bone(bone1));
}

TEST_F(RenderRefBones, TheIdentityFlagFollowsTheDiagonalAndTheTranslation) {
    ResourceRef& handle = ref(instance);
    Matrix4 m;
    m.setIdentity();
    // The diagonal is still all ones here, so the translation of 0.5 alone must clear the flag.
    m.m[3][2] = 0.5f;
    EXPECT_EQ(RenderRef::setBoneMatrix4x4(handle, bone1, nullptr, &m), 1);
    EXPECT_EQ(bone(bone1)->flags & RES_BONE_PLAIN, 0u);
    m.setIdentity();
    m.m[0][1] = 0.3f; // off the diagonal: not looked at
    EXPECT_EQ(RenderRef::setBoneMatrix4x4(handle, bone1, nullptr, &m), 1);
    EXPECT_EQ(bone(bone1)->flags & RES_BONE_PLAIN, RES_BONE_PLAIN);
    Matrix4 read;
    read.clear();
    ResourceRef attached;
    // Bound beforehand so that the null found below proves the call empties the output handle, not
    // merely leaves it as it was.
    attached.bind(owner);
    EXPECT_EQ(RenderRef::getBoneMatrix(handle, bone1, &attached, &read), 1);
    EXPECT_EQ(read.m[0][1], 0.3f);
    EXPECT_EQ(attached.getResource(), nullptr); // nothing attached there
    EXPECT_EQ(RenderRef::getBoneMatrix(handle, 0x7777, &attached, &read), 0);
}

// Only a physics instance lists the render instance as its dependent; a
// game object attached at a bone keeps its own data as it was.
TEST_F(RenderRefBones, AttachingListsTheInstanceOnlyWithAPhysicsInstance) {
    ResourceRef& handle = ref(instance);
    Matrix3 identity;
    identity.setIdentity();
    auto* physics = static_cast<PhysicsInstanceResource*>(placedBody({0, 0, 0}, identity));
    // A null matrix is allowed: attaching alone moves bone0 behind bone1 in the chain.
    EXPECT_EQ(RenderRef::setBoneMatrix4x4(handle, bone0, &ref(owner), nullptr), 1);
    EXPECT_EQ(bone(bone0)->attached.getResource(), owner);
    EXPECT_EQ(instance->flags & RIF_REGISTEREDUPDATE, 0u);
    EXPECT_EQ(lastChanged(), bone(bone0));

    EXPECT_EQ(RenderRef::setBoneMatrix4x4(handle, bone1, &ref(physics), nullptr), 1);
    EXPECT_EQ(bone(bone1)->attached.getResource(), physics);
    EXPECT_NE(instance->flags & RIF_REGISTEREDUPDATE, 0u);
    EXPECT_FALSE(physics->data.dependents.isEmpty());
    ResourceRef attached;
    EXPECT_EQ(RenderRef::getBoneMatrix(handle, bone1, &attached, nullptr), 1);
    EXPECT_EQ(attached.getResource(), physics);
}

TEST_F(RenderRefBones, EmptyHandlesAnswerZeroAndMissingBonesOne) {
    ResourceRef empty;
    Vector3 p = {1, 1, 1};
    EXPECT_EQ(RenderRef::setBoneMatrixYpr(empty, bone0, nullptr, &p, nullptr), 0);
    // Setting answers 1 for an unknown bone id and for a record that is no render instance; only
    // the empty handle gives 0. A result of 1 is therefore no proof that a bone was written.
    EXPECT_EQ(RenderRef::setBoneMatrixYpr(ref(instance), 0x7777, nullptr, &p, nullptr), 1);
    EXPECT_EQ(RenderRef::setBoneMatrixYpr(ref(owner), bone0, nullptr, &p, nullptr), 1);
    EXPECT_EQ(RenderRef::getBoneId(empty, "bone00"), 0u);
    EXPECT_EQ(RenderRef::getBoneId(ref(instance), "bone01"), bone1);
    // Asking for an unknown name adds a bone of that name and returns its id, so this lookup
    // changes the instance.
    std::uint32_t added = RenderRef::getBoneId(ref(instance), "hand");
    EXPECT_NE(added, 0u);
    EXPECT_NE(instance->data.findBone(added), nullptr);
}

} // namespace

// A render instance of an object type with our skeleton and clip, its first
// bone attached to a falling body, updated by the resource engine after each
// physics step: the bone takes the body's pose, the bound follows the body
// and the skeleton's bones match an evaluation of the clip's keys with glm.
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_resource_services.h"
#include "platform/sys_memory.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "tests/fixtures/pose_oracle.h"
#include "tests/render/AnimationTest.h"

#include <cstring>

namespace {

using namespace pose_oracle;

// Puts a physics world and both sets of resource services around the animation fixture. The order
// in SetUp matters: the world and the physics services are there before the base fixture starts,
// and the object services go in after it.
class RenderInstancePhysics : public AnimationTest {
protected:
    void SetUp() override {
        phys_world->init();
        phys_install_resource_services();
        AnimationTest::SetUp();
        rnd_install_object_services();
    }
    void TearDown() override {
        // The engine goes down first, while the services and the physics world that its records
        // may use are still in place.
        res_engine.deinit();
        rnd_remove_resource_services();
        rnd_remove_binding_cache_services();
        phys_world->clear();
        // A fresh table drops every service pointer, so the next test starts from the defaults.
        res_services = ResourceServices();
    }

    static Resource* described(uint32_t type, const std::string& text) {
        return rnd_test_loaded_record(type, text);
    }
};

TEST_F(RenderInstancePhysics, ABoneOnAFallingBodyAndTheClipTogether) {
    const std::string dir = std::string(VARNOK_FIXTURE_DIR) + "/animation/";
    Resource* type = described(UC_TROBJECT, "skeleton " + dir + "twenty.skeleton\r\n");
    Resource* animation = described(UC_ANIMATION, "sourcefile " + dir + "three_keys.clip\r\n");
    BodyDefinition* definition =
        phys_world->createDefinition(1.0f, SHAPE_SPHERE, 0.5f, 0.0f, 0.0f, nullptr);
    RigidBody* body = phys_world->createBody(definition, Vector3{1.0f, 10.0f, -2.0f}, nullptr);
    ResourceRef parent;
    Resource* physics = res_create_physics_instance(parent, 0, body, nullptr);
    ASSERT_NE(physics, nullptr);
    ResourceRef typeHandle;
    typeHandle.bind(type);
    // Bones are attached by resource id, one entry for each bone from the first on. The count of 1
    // given below leaves the other bones to the clip.
    const std::uint32_t bones[1] = {physics->id};
    auto* record = static_cast<RenderInstanceResource*>(
        res_create_render_instance(parent, typeHandle, nullptr, 1, bones));
    ASSERT_NE(record, nullptr);
    RenderInstanceData& data = record->data;
    ResourceRef clipHandle;
    clipHandle.bind(animation);
    RenderAnimation* entry = data.addAnimation(clipHandle);
    entry->time = 0.3f;
    ASSERT_EQ(data.prepareSkeleton(), 1);

    // 50 steps of 0.02 make 1.0 of simulated time. Each round steps the world before it queues and
    // runs the update, so after the loop the bone holds the pose of the last step.
    for (int step = 0; step < 50; ++step) {
        phys_world->step(0.02f);
        // Only the physics instance is queued; the render instance's bone and bound have to follow
        // from that one update.
        res_engine.queueUpdate(physics, 1.0f, 0.0f, 0.0f);
        res_engine.processUpdates();
    }
    const Vector3 p = body->state().position;
    ASSERT_LT(p.y, 9.0f); // it fell
    RenderBone* bone00 = data.findBoneByName("bone00");
    // Row 3 of the row-vector matrix is the translation. Bones are in render units, ten to a
    // physics unit, so a body at x = 1 puts the bone at 10; the bound below stays in physics units
    // and takes no factor.
    EXPECT_NEAR(bone00->world.m[3][0], p.x * 10.0f, 1e-4f);
    EXPECT_NEAR(bone00->world.m[3][1], p.y * 10.0f, 1e-4f);
    EXPECT_NEAR(bone00->world.m[3][2], p.z * 10.0f, 1e-4f);
    EXPECT_NEAR(record->bound.center.y, p.y, 1e-5f);
    EXPECT_NEAR(record->bound.center.x, p.x, 1e-5f);

    std::vector<RefBone> reference = read_skeleton(animation_fixture("twenty.skeleton"));
    RefClip clip = read_clip(fixture_bytes("three_keys.clip"));
    RefPose pose = rest_of(reference);
    // The time is read from the entry after the loop, so the reference is sampled where the
    // animation now stands. The pose begins at rest and is changed in place.
    sample(clip, reference, entry->time, pose);
    std::vector<glm::mat4> expected = worlds(reference, pose);
    for (std::size_t b = 0; b < reference.size(); ++b) {
        RenderBone* bone = data.findBoneByName(reference[b].name.c_str());
        ASSERT_NE(bone, nullptr) << reference[b].name;
        // The renderer's row-vector matrix against the column-vector world.
        glm::mat4 got = glm::transpose(to_glm(bone->world));
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(got[c][r], expected[b][c][r], 1e-4f) << reference[b].name;
            }
        }
    }
    // The render instance goes before the physics instance whose id it was made with.
    delete record;
    delete physics;
}

} // namespace

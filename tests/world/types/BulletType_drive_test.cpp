// A bullet's guidance and its forces in the sub-steps of a physics world.
#include "physics/BodyState.h"
#include "platform/Ypr.h"
#include "tests/world/types/SpawnTest.h"
#include "world/types/BulletType.h"
#include "world/types/world_type_info.h"

#include <cmath>
#include <string>

namespace {

// Where the guidance target answers getInfo 2 from.
Vector3 target_position = {};

class BulletDrive : public SpawnTest {
public:
    // A 1 kg ball of radius 0.1 without gravity, at the origin facing -z,
    // registered with the world's passes; text adds the rest.
    Resource* fire(const std::string& text, const Vector3& velocity = {0.0f, 0.0f, 0.0f}) {
        type =
            madeType<BulletType>(world_make_bullet_type,
                                 textArguments("body 0 0 0 0 0 0 1 ball 0.1\ngravity 0\n" + text));
        BulletSpawn block;
        block.velocity = velocity;
        if (guidedTarget != nullptr) {
            block.target.bind(guidedTarget);
        }
        Resource* made = spawnFrom(holderOf(type), block.header, res_engine.root());
        world_game.registerObject(ref(made));
        record = recordOf<BulletInstance>(made);
        body = bodyOf(record->physics);
        return made;
    }
    // A target object whose getInfo 2 answers target_position.
    void makeTarget() {
        Resource* targetType = nullptr;
        RecordingType* recording = nativeType(&targetType);
        recording->answers[2] = 1;
        recording->hook = [](const SlotCall& call) {
            if (call.slot == 12 && call.code == 2) {
                world_info_write_vector(target_position, call.argument);
            }
        };
        guidedTarget = WorldTest::object(targetType);
    }

    BulletType* type = nullptr;
    BulletInstance* record = nullptr;
    RigidBody* body = nullptr;
    Resource* guidedTarget = nullptr;
};

// The push is acceleration x force scale / dt: about acceleration / mass of
// velocity per sub-step, whatever the sub-step's length.
TEST_F(BulletDrive, AccelerationAddsTheSameVelocityPerSubStepWhateverItsLength) {
    for (float dt : {0.02f, 0.01f}) {
        SCOPED_TRACE(dt);
        fire("acceleration 0 0 -2\n");
        ASSERT_NE(body, nullptr);
        phys_world->step(dt);
        EXPECT_NEAR(body->state().velocity.z, -2.0f, 0.05f);
        phys_world->step(dt);
        EXPECT_NEAR(body->state().velocity.z, -4.0f, 0.1f);
        clearWorld();
    }
}

TEST_F(BulletDrive, SideDampingPullsTheSidewaysVelocityDown) {
    for (bool damped : {true, false}) {
        SCOPED_TRACE(damped);
        fire(std::string("acceleration 0 0 -0.05\n") + (damped ? "perpdamp 2\n" : ""),
             Vector3{10.0f, 0.0f, -20.0f});
        phys_world->step(0.02f);
        // -2 x 10 N on 1 kg for 0.02 s; the forward motion is not damped.
        EXPECT_NEAR(body->state().velocity.x, damped ? 9.6f : 10.0f, 0.05f);
        EXPECT_NEAR(body->state().velocity.z, -20.05f, 0.05f);
        clearWorld();
    }
}

// Torque (pitch x torque.x, yaw x torque.y, third x torque.z) x (a + b v^2),
// cut to length c: the spin a sub-step gives a 1 kg ball of radius 0.1
// (inverse inertia 250) is 250 x 0.02 x |T|.
TEST_F(BulletDrive, SteeringTorqueScalesWithSpeedAndIsCutToItsLimit) {
    struct Row {
        const char* text;
        float inputs[3];
        float speed;
        Vector3 spin; // rad/s after one sub-step of 0.02 s
    };
    static const Row rows[] = {
        {"torque 0.5 0 0\nsteering 1 0 0.6\n", {1.0f, 0.0f, 0.0f}, 0.0f, {2.5f, 0.0f, 0.0f}},
        {"torque 2 0 0\nsteering 1 0 0.6\n", {1.0f, 0.0f, 0.0f}, 0.0f, {3.0f, 0.0f, 0.0f}},
        {"torque 0 1 0\n", {0.0f, 0.2f, 0.1f}, 20.0f, {0.0f, 2.0f, 0.0f}}, // 0.2 x 2
        {"torque 0 0 1\n", {0.0f, 0.0f, 0.1f}, 0.0f, {0.0f, 0.0f, 0.0f}},  // a = 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        fire(std::string("acceleration 0 0 -0.05\n") + row.text, Vector3{0.0f, 0.0f, -row.speed});
        for (int i = 0; i < 3; ++i) {
            record->steering[i] = row.inputs[i];
        }
        phys_world->step(0.02f);
        const Vector3& spin = body->state().angularVelocity;
        EXPECT_NEAR(spin.x, row.spin.x, 0.1f);
        EXPECT_NEAR(spin.y, row.spin.y, 0.1f);
        EXPECT_NEAR(spin.z, row.spin.z, 0.1f);
        clearWorld();
    }
}

TEST_F(BulletDrive, GuidanceSteersAtATargetInsideItsAngleAndDropsOneOutside) {
    makeTarget();
    struct Row {
        Vector3 target;
        bool kept;
        float yaw; // |yaw input|
    };
    static const Row rows[] = {
        {{0.0f, 0.0f, -10.0f}, true, 0.0f},
        {{-1.0f, 0.0f, -10.0f}, true, std::atan(0.1f)},
        {{10.0f, 0.0f, 1.0f}, false, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target.x);
        target_position = row.target;
        fire("guided 0.4\n");
        type->control(record, 0.02f);
        EXPECT_EQ(record->target.getResource() != nullptr, row.kept);
        EXPECT_NEAR(std::fabs(record->steering[1]), row.yaw, 1e-4f);
        EXPECT_NEAR(record->steering[0], 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(record->steering[2], 0.1f);
        // A target that is gone gives no inputs at all.
        type->control(record, 0.02f);
        if (!row.kept) {
            EXPECT_EQ(record->steering[2], 0.0f);
            EXPECT_EQ(record->steering[1], 0.0f);
        }
        clearWorld();
    }
}

} // namespace

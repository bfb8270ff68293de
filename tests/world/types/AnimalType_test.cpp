// Animals: the root with its ball, wheel and camera, the answers, the
// commands, and the forces of the drive pass.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/WheelJoint.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/RenderInstanceData.h"
#include "tests/world/types/CityTest.h"
#include "tests/world/types/StandInController.h"
#include "world/RenderRef.h"
#include "world/types/AnimalType.h"

#include <cmath>
#include <string>

namespace {

// Each test makes an animal through the city fixture, then calls the type's control and drive
// passes directly or sends it commands and questions, and reads the outcome from the animal's
// record and its rigid body. animal() has to run before type(), root() or wheel(), because it
// fills the made and record pointers they go through; a second call points both at the newest
// animal. No test steps the physics world, so the forces that drive leaves in the body state can
// be read straight afterwards.
class Animal : public CityTest {
public:
    void SetUp() override {
        CityTest::SetUp();
        phys_world->gravity.set(0.0f, -9.81f, 0.0f);
    }
    // The first three numbers are the position: the default's 2 comes back as the body's y and its
    // 3 as the z of question 2. The sixth is a roll about z in radians, which the upright torque
    // test sets to 0.3.
    Resource* animal(const std::string& params = "1,2,3,0,0,0,0") {
        made = cityObject(CITY_ANIMAL, params, nullptr);
        record = recordOf<AnimalInstance>(made);
        return made;
    }
    AnimalType* type() {
        return static_cast<AnimalType*>(
            static_cast<GameTypeResource*>(data(made).gameType.getResource())->data.nativeType);
    }
    RigidBody* root() { return bodyOf(record->physics); }
    WheelJoint* wheel() { return record->wheel.get<WheelJoint>(); }

    Resource* made = nullptr;
    AnimalInstance* record = nullptr;
};

TEST_F(Animal, CreationBuildsTheRootBallWheelCameraAndLook) {
    animal();
    RigidBody* body = root();
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->flags & RB_HASATTACHED, 0u);
    EXPECT_EQ(body->owner.getResource(), made);
    EXPECT_EQ(body->boundsNode.id(), record->physics.id());
    EXPECT_FLOAT_EQ(body->state().position.y, 2.0f);
    BodyDefinition* definition = body->bodyDefinition();
    ASSERT_NE(definition, nullptr);
    // A zero here would make the divisions in the next checks meaningless, so the test stops
    // first.
    ASSERT_NE(definition->inverseMass, 0.0f);
    // Dividing by the inverse mass multiplies by the mass, so the damping grows with the whole
    // compound: at 100 kg it would be -30.
    EXPECT_FLOAT_EQ(definition->angularDamping, -0.3f / definition->inverseMass);
    // The ball's 30 kg went into the compound mass.
    EXPECT_GT(1.0f / definition->inverseMass, 30.0f);

    WheelJoint* joint = wheel();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->length, 0.8f);
    EXPECT_EQ(joint->friction, 0.5f);
    EXPECT_NE(joint->probe(), nullptr);

    Resource* camera = record->camera.getResource();
    ASSERT_NE(camera, nullptr);
    Resource* look = record->render.getResource();
    ASSERT_NE(look, nullptr);
    EXPECT_STREQ(look->alias, "r_animal");
    RenderInstanceData* figure = RenderRef::acquireData(record->render);
    EXPECT_EQ(figure->renderType.id(), packageId(CITY_FIGURE));
    RenderBone* bone = figure->findBoneByName("bone00");
    ASSERT_NE(bone, nullptr);
    // The figure is tied to the body by id: bone00 refers to the same physics instance that the
    // record holds.
    EXPECT_EQ(bone->attached.id(), record->physics.id());
    EXPECT_EQ(record->control.stance, 1);
    EXPECT_EQ(data(made).eventMask, 0x34u);
}

TEST_F(Animal, TheAnswers) {
    animal();
    ResourceRef out;
    // The question's argument is a 32-bit integer, so the address of out travels as a token,
    // dropped once the answer has been written. The id comes back twice, as the return value and
    // in out.
    EXPECT_EQ(ask(made, 1, sys_token_of(&out, TOKEN_RESOURCE)),
              static_cast<int32_t>(record->physics.id()));
    EXPECT_EQ(out.id(), record->physics.id());
    sys_token_drop(&out);
    Vector3 position = {};
    EXPECT_EQ(ask(made, 2, sys_token_of(&position, TOKEN_VECTOR)), 1);
    sys_token_drop(&position);
    EXPECT_FLOAT_EQ(position.z, 3.0f);
    // Written straight into the body state, so question 3 has to report the body's current
    // velocity and not one kept from creation.
    root()->state().velocity.set(4.0f, 0.0f, 0.0f);
    Vector3 velocity = {};
    EXPECT_EQ(ask(made, 3, sys_token_of(&velocity, TOKEN_VECTOR)), 1);
    sys_token_drop(&velocity);
    EXPECT_EQ(velocity.x, 4.0f);
    EXPECT_EQ(ask(made, 5), static_cast<int32_t>(made->id));
    EXPECT_EQ(ask(made, 6), static_cast<int32_t>(packageId(CITY_ANIMAL)));
    EXPECT_EQ(ask(made, 7), 3);
    EXPECT_EQ(ask(made, 8), 0);
    EXPECT_EQ(ask(made, 9), 0);
    EXPECT_EQ(ask(made, 10), 1);
    EXPECT_EQ(ask(made, 20), 1);
    EXPECT_EQ(ask(made, 21), 0);
}

TEST_F(Animal, ActivateReadsTheControllerAndDeactivateKeepsTheLastValues) {
    animal();
    auto* controls = new StandInController;
    Resource* control = object(typeWith(controls));
    // Full deflection is 127 either way; once the animal is active, these three readings become a
    // turn and a forward of 1.0 and stance 2.
    controls->axes = {{1, -127}, {5, 127}, {6, -127}};
    // A control pass before activation must not ask the controller anything.
    type()->control(record, 0.02f);
    EXPECT_TRUE(controls->asked.empty());
    char text[64];
    sys_snprintf(text, 64, "activate 0x%x", control->id);
    sendText(made, text);
    type()->control(record, 0.02f);
    EXPECT_EQ(record->control.turn, 1.0f);
    EXPECT_EQ(record->control.forward, 1.0f);
    EXPECT_EQ(record->control.stance, 2);
    sendText(made, "deactivate 0");
    EXPECT_EQ(record->flags & WORLD_CREATURE_ACTIVE, 0u);
    EXPECT_EQ(record->controller.id(), 0u);
    // With the old readings gone, the turn of 1.0 and stance 2 after the next pass can only be
    // values the record kept.
    controls->axes.clear();
    type()->control(record, 0.02f);
    EXPECT_EQ(record->control.turn, 1.0f);
    EXPECT_EQ(record->control.stance, 2);
}

TEST_F(Animal, TheDrivePassForces) {
    struct Row {
        const char* name;
        float turn, tilt, side, forward;
        Vector3 velocity;
        Vector3 torque; // body upright: no upright torque
        Vector3 force;
    };
    // The body is upright and unturned, so side acts along x and forward along z. A full side
    // input aims at 3 m/s and a full forward input at 4 m/s, and the force is 100 times the
    // missing speed: (3 - 0) x 100 = 300, while moving at 1 m/s without input gives -100. An input
    // of 0.01 gives no torque, and a speed error of 0.005 m/s gives no force.
    const Row rows[] = {
        {"still", 0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"turn", 1, 0, 0, 0, {0, 0, 0}, {0, -10, 0}, {0, 0, 0}},
        {"small turn", 0.01f, 0.01f, 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"tilt", 0, 1, 0, 0, {0, 0, 0}, {20, 0, 0}, {0, 0, 0}},
        {"side and forward", 0, 0, 1, 1, {0, 0, 0}, {0, 0, 0}, {300, 0, 400}},
        {"moving", 0, 0, 0, 0, {1, 0, -2}, {0, 0, 0}, {-100, 0, 200}},
        {"on target", 0, 0, 1, 0, {3, 0, 0.005f}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        animal();
        record->control.turn = row.turn;
        record->control.tilt = row.tilt;
        record->control.side = row.side;
        record->control.forward = row.forward;
        RigidBody* body = root();
        body->state().velocity = row.velocity;
        // Cleared so that the sums compared below hold what this one drive call put there.
        body->state().force.setZero();
        body->state().torque.setZero();
        type()->drive(record, 0.02f);
        EXPECT_NEAR(body->state().torque.x, row.torque.x, 1e-4f);
        EXPECT_NEAR(body->state().torque.y, row.torque.y, 1e-4f);
        EXPECT_NEAR(body->state().torque.z, row.torque.z, 1e-4f);
        EXPECT_NEAR(body->state().force.x, row.force.x, 1e-3f);
        EXPECT_NEAR(body->state().force.z, row.force.z, 1e-3f);
        EXPECT_EQ(body->flags & RB_ASLEEP, 0u);
    }
}

TEST_F(Animal, StancesSetTheSuspensionAndTheUprightTorqueTurnsBack) {
    struct Row {
        int stance;
        float rate, damping, rest;
    };
    // Stances 0 and 1 differ only in rest length, 0.5 against 0.9; stance 2 also stiffens the
    // spring to 1500 and cuts the extension damping to 20.
    const Row rows[] = {{0, 800, 200, 0.5f}, {1, 800, 200, 0.9f}, {2, 1500, 20, 1.2f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stance);
        animal();
        record->control.stance = row.stance;
        type()->drive(record, 0.02f);
        EXPECT_EQ(wheel()->springRate, row.rate);
        EXPECT_EQ(wheel()->dampingExtend, row.damping);
        EXPECT_EQ(wheel()->restLength, row.rest);
    }
    // Rolled by 0.3 rad about z: u = (-sin, cos, 0); the torque
    // u x kAnimalUprightGain (up - u) turns it back about +z and has only a z
    // part.
    animal("0,2,0,0,0,0.3,0");
    RigidBody* body = root();
    body->state().torque.setZero();
    type()->drive(record, 0.02f);
    Vector3 u;
    // Column 1 of the rotation is the body's own up axis in world space.
    body->rotation().getColumn(1, u);
    Vector3 e = {-u.x, 1.0f - u.y, -u.z};
    e.scale(kAnimalUprightGain);
    Vector3 expected;
    // As u x u is zero, this equals the gain times u x up, whose length is the gain times sin 0.3,
    // about 0.296 of it.
    expected.setCross(u, e);
    EXPECT_NEAR(body->state().torque.x, expected.x, 1e-3f);
    EXPECT_NEAR(body->state().torque.y, expected.y, 1e-3f);
    EXPECT_NEAR(body->state().torque.z, expected.z, 1e-3f);
    // Keeps the comparisons above from passing on a torque that is zero on both sides.
    EXPECT_GT(std::fabs(expected.x) + std::fabs(expected.z), 1.0f);
}

TEST_F(Animal, WithoutABodyEventsAreIgnored) {
    animal();
    record->physics.destroy();
    // Carries out any deletion still queued, so the body is gone before the command arrives.
    world_game.flushQueues();
    sendText(made, "activate 0x55");
    EXPECT_EQ(record->flags & WORLD_CREATURE_ACTIVE, 0u);
}

} // namespace

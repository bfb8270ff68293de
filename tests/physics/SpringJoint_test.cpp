/*
 * Checks the force a spring joint puts on its two bodies, first as a table of single `applyForces`
 * calls and then over whole world steps. The return value tells the cases apart: 1 when a force
 * was applied, 0 when no side is awake with mass, -1 when a body is gone and the next step deletes
 * the joint. Forces on an attached body go to its root, which is also woken. The last test
 * compares the stepped motion with a recurrence computed beside it.
 */
#include "physics/SpringJoint.h"

#include "physics/Attachment.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using Springs = PhysicsTest;

// Makes a joint between two anchors given in each body's own axes. The caller does not delete it:
// once set up it is among the world's joints, and the world's step deletes it when a body is gone.
SpringJoint* spring(RigidBody* a, RigidBody* b, float stiffness, float damping, float rest,
                    const Vector3& anchorA = {0, 0, 0}, const Vector3& anchorB = {0, 0, 0}) {
    SpringJoint* joint = new SpringJoint;
    EXPECT_EQ(joint->setup(a, anchorA, b, anchorB, stiffness, damping, rest), 1);
    return joint;
}

// Two awake bodies at rest or moving, and the force the spring puts on A.
struct SpringCase {
    const char* name;
    // The rest length comes first here but last in the arguments of `spring`.
    float restLength, stiffness, damping;
    Vector3 positionA, positionB, velocityA, velocityB;
    Vector3 force;
};

// A positive value pulls A along n, from A to B; compressed gives (1.5 - 2) x 10 = -5, which
// pushes A away. Coincident anchors have no direction n, so those rows expect no force at all, not
// even from damping.
const SpringCase spring_cases[] = {
    // Stretched by 0.5: each side is pulled towards the other with 0.5 k.
    {"stretched", 1.0f, 10.0f, 0.0f, {0, 0, 0}, {1.5f, 0, 0}, {}, {}, {5, 0, 0}},
    {"compressed", 2.0f, 10.0f, 0.0f, {0, 0, 0}, {0, 1.5f, 0}, {}, {}, {0, -5, 0}},
    // (|d| - L) k + (dv . n) c along n: 0.5 x 10 + 1 x 2.
    {"damped", 1.0f, 10.0f, 2.0f, {0, 0, 0}, {1.5f, 0, 0}, {0, 0, 0}, {1, 3, 0}, {7, 0, 0}},
    // Rest length 0: k d + ((d . dv) / |d|^2) c d = (6, 3, 0) + 0.4 x 5 x (2, 1, 0).
    {"rest length 0", 0.0f, 3.0f, 5.0f, {0, 0, 0}, {2, 1, 0}, {0, 0, 0}, {1, 0, 0}, {10, 5, 0}},
    {"coincident", 0.0f, 3.0f, 5.0f, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
    {"coincident with a length", 1.0f, 3.0f, 5.0f, {1, 1, 1}, {1, 1, 1}, {}, {1, 0, 0}, {0, 0, 0}},
};

// Found by GoogleTest through argument lookup, so a failing row is reported by its name.
void PrintTo(const SpringCase& row, std::ostream* out) {
    *out << row.name;
}

class SpringForces : public PhysicsTest, public ::testing::WithParamInterface<SpringCase> {};

TEST_P(SpringForces, PullBothSidesEquallyAndOppositely) {
    const SpringCase& row = GetParam();
    RigidBody* a =
        body_at(sphere_definition(1.0f), row.positionA.x, row.positionA.y, row.positionA.z);
    // B is twice as heavy as A, so equal and opposite results also show that the force does not
    // scale with mass.
    RigidBody* b =
        body_at(sphere_definition(2.0f), row.positionB.x, row.positionB.y, row.positionB.z);
    a->state().velocity = row.velocityA;
    b->state().velocity = row.velocityB;
    SpringJoint* joint = spring(a, b, row.stiffness, row.damping, row.restLength);
    EXPECT_EQ(phys_world->jointCount, 1);
    EXPECT_EQ(joint->type, JOINT_SPRING);
    EXPECT_EQ(joint->applyForces(), 1);
    expect_vector_near(a->state().force, row.force.x, row.force.y, row.force.z);
    expect_vector_near(b->state().force, -row.force.x, -row.force.y, -row.force.z);
    expect_vector_near(a->state().torque, 0, 0, 0, 0.0f);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "rest length 0"
// becomes "rest_length_0".
INSTANTIATE_TEST_SUITE_P(Rows, SpringForces, ::testing::ValuesIn(spring_cases),
                         [](const ::testing::TestParamInfo<SpringCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

} // namespace

TEST_F(Springs, AnchorsOnAttachedBodiesActOnTheRootAndWakeIt) {
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(1.0f));
    Matrix3 quarter;
    quarter.setFromAxisAngle(0, 0, 1, 1.5707964f);
    RigidBody* part =
        w.createAttachedBody(root, sphere_definition(1.0f), Vector3{1, 0, 0}, &quarter);
    RigidBody* other = body_at(sphere_definition(1.0f), 0, 1, 5);
    // (1, 0, 0) on the part, turned a quarter about z: (0, 1, 0) from the part's
    // origin, (1, 1, 0) in the root's axes.
    spring(part, other, 2.0f, 0.0f, 0.0f, Vector3{1, 0, 0}, Vector3{1, 0, 0});
    // Put to sleep after the joint is made, and the valid bit is set by hand, so that the checks
    // at the end can see `applyForces` wake the root and clear the bit.
    root->sleep();
    ASSERT_NE(root->flags & RB_ASLEEP, 0u);
    root->otherState().stateFlags |= BS_VALID;
    Joint* joint = static_cast<Joint*>(w.joints.first());
    EXPECT_EQ(joint->applyForces(), 1);
    // d = (1, 1, 5) - (1, 1, 0): F = 2 d on the root, at (1, 1, 0).
    expect_vector_near(root->state().force, 0, 0, 10);
    // (1, 1, 0) x (0, 0, 10) = (10, -10, 0).
    expect_vector_near(root->state().torque, 10, -10, 0);
    expect_vector_near(part->state().force, 0, 0, 0, 0.0f);
    expect_vector_near(other->state().force, 0, 0, -10);
    EXPECT_EQ(root->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(part->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(root->otherState().stateFlags & BS_VALID, 0u);
}

TEST_F(Springs, ASpringWithADestroyedBodyIsDeletedAtTheNextStep) {
    PhysicsWorld& w = *phys_world;
    RigidBody* a = body_at(sphere_definition(1.0f));
    RigidBody* b = body_at(sphere_definition(1.0f), 1, 0, 0);
    // The count is compared with this baseline, since other holders may already refer to the body.
    int before = a->referrerCount();
    SpringJoint* joint = spring(a, b, 1.0f, 0.0f, 0.0f);
    TrackedPtr watch;
    watch.moveTo(joint);
    EXPECT_EQ(a->referrerCount(), before + 1);
    w.destroyBody(b);
    EXPECT_EQ(joint->applyForces(), -1);
    w.step(0.02f);
    EXPECT_EQ(w.jointCount, 0);
    EXPECT_EQ(watch.target(), nullptr);
    EXPECT_EQ(a->referrerCount(), before);
}

TEST_F(Springs, AMasslessSideLeavesASleeperAsleepUntilItIsWoken) {
    PhysicsWorld& w = *phys_world;
    RigidBody* anchor = body_at(sphere_definition(0.0f));
    RigidBody* sleeper = body_at(sphere_definition(1.0f, BD_NOGRAVITY), 3, 0, 0);
    sleeper->sleep();
    SpringJoint* joint = spring(anchor, sleeper, 50.0f, 0.0f, 0.0f);
    EXPECT_EQ(joint->applyForces(), 0);
    for (int i = 0; i < 5; ++i) {
        w.step(0.02f);
    }
    EXPECT_NE(sleeper->flags & RB_ASLEEP, 0u);
    expect_vector_near(sleeper->state().position, 3, 0, 0, 0.0f);

    sleeper->wake();
    for (int i = 0; i < 5; ++i) {
        w.step(0.02f);
        EXPECT_EQ(sleeper->flags & RB_ASLEEP, 0u);
    }
    // With k = 50 and 1 kg a quarter swing takes about 0.22 s, so after 0.1 s the body is still on
    // its way to the anchor.
    EXPECT_LT(sleeper->state().position.x, 3.0f);
    EXPECT_LT(sleeper->state().velocity.x, 0.0f);
    expect_vector_near(anchor->state().position, 0, 0, 0, 0.0f);
    // A massless body is in no container: it is destroyed by hand.
    w.destroyBody(anchor);
}

TEST_F(Springs, ForcesHeldOverTheStepFollowTheirRecurrence) {
    RigidBody* anchor = body_at(sphere_definition(0.0f));
    RigidBody* body = body_at(sphere_definition(1.0f, BD_NOGRAVITY), 1, 0, 0);
    spring(body, anchor, 100.0f, 0.0f, 0.0f);
    std::vector<StepRecord> records = run_steps(body, 50);
    // a = -100 x - 0.005 v, held over each step of 0.02 s.
    double x = 1.0;
    double v = 0.0;
    const double dt = 0.02;
    for (size_t i = 0; i < records.size(); ++i) {
        double a = -100.0 * x - 0.005 * v;
        // The position has to be advanced before v, because it uses the velocity from the start of
        // the step. First step: a = -100, x = 1 - 0.02 = 0.98, v = -2. Without damping the step's
        // determinant is 1 + 100 x 0.02² / 2 = 1.02, whose square root is the growth per step.
        x += v * dt + 0.5 * a * dt * dt;
        v += a * dt;
        EXPECT_NEAR(records[i].position.x, x, 1e-4) << i;
        EXPECT_NEAR(records[i].velocity.x, v, 1e-4) << i;
        EXPECT_FALSE(records[i].asleep) << i;
    }
    EXPECT_NEAR(records[0].position.x, 0.98f, 1e-4f);
    EXPECT_NEAR(records[0].velocity.x, -2.0f, 1e-4f);
    EXPECT_NEAR(records[1].position.x, 0.920402f, 1e-4f);
    EXPECT_NEAR(records[1].velocity.x, -3.9598f, 1e-4f);
    // The amplitude grows about 1 % per step: the recurrence is reproduced.
    EXPECT_NEAR(records[49].position.x, -1.370565f, 1e-4f);
    EXPECT_NEAR(records[49].velocity.x, 8.288436f, 1e-4f);
    phys_world->destroyBody(anchor);
}

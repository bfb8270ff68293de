/*
 * Steps bodies through the world and compares their motion with independent calculations in double
 * precision or with closed formulas. Free bodies are checked for damping, the speed limit, spin
 * and conserved angular momentum; BD_SIMPLE bodies for the plainer Euler step. Two tests follow an
 * attached body, whose state is derived from its parent's and not from its own forces. A body
 * holds a current and a next state, and integrateBody fills the next one unless BS_VALID says it
 * is already done. The last test blends two states without any world.
 */
#include "physics/phys_integrate.h"

#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using Integration = PhysicsTest;

const double DT = 0.02;

// The fall of a body from rest under gravity and a force damping x velocity
// (per kg), force held over each step: v' = v + a dt, x' = x + v dt + a dt^2 / 2.
struct Fall {
    double v = 0.0;
    double y = 0.0;
    // The position is advanced first because it needs the velocity from before the step. From rest
    // a = -9.81, so y becomes -0.001962 and v becomes -0.1962. The damping is a negative factor,
    // and 0 switches it off.
    void step(double damping) {
        double a = -9.81 + damping * v;
        y += v * DT + 0.5 * a * DT * DT;
        v += a * DT;
    }
};

double relative(double got, double want) {
    // The wanted value must not be zero; in the falls it is already nonzero after the first step.
    // A NaN result fails every EXPECT_LT.
    return std::fabs(got - want) / std::fabs(want);
}

// The angle of a rotation.
double angle_of(const Quaternion& q) {
    double x = q.x;
    double y = q.y;
    double z = q.z;
    // The absolute value of w makes q and -q, which are the same rotation, give the same angle
    // between 0 and π. atan2 stays accurate for small angles, where an arc cosine of w would lose
    // digits, and needs just the ratio, so q need not be exactly of unit length.
    return 2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(static_cast<double>(q.w)));
}

} // namespace

TEST_F(Integration, FreeFallFollowsTheDampedRecurrence) {
    struct Row {
        const char* name;
        float linearDamping;
        double v50, dy50; // from the figures
    };
    const Row rows[] = {
        {"default damping", -0.005f, -9.786004, -4.897078},
        {"no damping", 0.0f, -9.81, -4.905},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BodyDefinition* d = sphere_definition(1.0f);
        // Replaces the damping that the definition derived from its mass, so each row controls its
        // own.
        d->linearDamping = r.linearDamping;
        RigidBody* body = body_at(d);
        std::vector<StepRecord> records = run_steps(body, 50);
        Fall oracle;
        for (int n = 0; n < 50; ++n) {
            // Body and oracle advance in lockstep: records[n] is the state after step n + 1.
            oracle.step(r.linearDamping);
            EXPECT_LT(relative(records[n].velocity.y, oracle.v), 1e-5) << "step " << n + 1;
            EXPECT_LT(relative(records[n].position.y, oracle.y), 1e-5) << n + 1;
            EXPECT_FALSE(records[n].asleep);
        }
        // The oracle is itself held against fixed figures, so a mistake in Fall cannot go
        // unnoticed. Without damping, 50 steps of 0.02 are one second: -9.81 m/s and -9.81 / 2 =
        // -4.905 m.
        EXPECT_LT(relative(oracle.v, r.v50), 1e-6);
        EXPECT_LT(relative(oracle.y, r.dy50), 1e-6);
        phys_world->destroyBody(body);
    }
}

TEST_F(Integration, AFallingBodyNeverSleeps) {
    RigidBody* body = body_at(sphere_definition(1.0f));
    phys_world->step(0.02f);
    // One step brings a tenth of the force into the average: 0.1 * -9.81 N for 1 kg.
    EXPECT_NEAR(body->forceAverage.y, -0.981f, 1e-6f);
    // The expected 0 stands for no sleep within the 400 steps.
    EXPECT_EQ(steps_until_asleep(body, 400), 0);
}

TEST_F(Integration, VelocityIsLimitedTo100MetresPerSecond) {
    // At a height of 1e5 a float position moves in steps of about 0.008, so just the velocity is
    // compared here.
    RigidBody* body = body_at(sphere_definition(1.0f), 0.0f, 1e5f);
    Fall oracle;
    int passed = 0;
    for (int n = 1; n <= 530; ++n) {
        oracle.step(-0.005);
        phys_world->step(0.02f);
        // Remembers the first step at which the unlimited oracle passes 100 m/s. The oracle goes
        // on gaining speed, so from then on the body has to stay at the limit.
        if (passed == 0 && oracle.v < -100.0) {
            passed = n;
        }
        if (passed != 0) {
            // Exact, because the whole velocity lies on one axis and is cut to the limit itself.
            EXPECT_EQ(body->state().velocity.y, -100.0f) << "step " << n;
        } else {
            EXPECT_GT(body->state().velocity.y, -100.0f) << "step " << n;
        }
    }
    // Without a limit the speed after n steps is 1962 * (1 - 0.9999^n), which first exceeds 100 at
    // n = 524. This also proves that both branches above were run.
    EXPECT_EQ(passed, 524);

    // A body set to 150 m/s leaves its step at 100 m/s in the same direction.
    RigidBody* fast = body_at(sphere_definition(1.0f, BD_NOGRAVITY));
    fast->bodyDefinition()->linearDamping = 0.0f;
    fast->state().velocity.set(90.0f, 0.0f, 120.0f);
    phys_world->step(0.02f);
    const Vector3& v = fast->state().velocity;
    EXPECT_NEAR(length_of(v), 100.0f, 1e-4f);
    // (90, 0, 120) has length 150 and is scaled to (60, 0, 80). Limiting each axis separately
    // would give (90, 0, 100) and a ratio of 0.9.
    EXPECT_NEAR(v.x / v.z, 0.75f, 1e-6f);
}

TEST_F(Integration, SpinDecaysByOnePercentPerStep) {
    RigidBody* body = body_at(sphere_definition(1.0f, BD_NOGRAVITY));
    body->state().setAngularVelocity(Vector3{0, 1, 0});
    std::vector<StepRecord> records = run_steps(body, 50);
    double turned = 0.0;
    for (int n = 1; n <= 50; ++n) {
        // Each step turns the body by the spin it had before that step's damping, hence the
        // exponent n - 1, while the recorded spin on the next line has already been damped n
        // times.
        turned += std::pow(0.99, n - 1) * DT;
        EXPECT_LT(relative(length_of(records[n - 1].angularVelocity), std::pow(0.99, n)), 1e-5);
        EXPECT_LT(relative(angle_of(records[n - 1].orientation), turned), 1e-4) << n;
    }
    // The sum is 0.02 * (1 - 0.99^50) / 0.01 = 0.789988 rad, well below π, so angle_of can report
    // it without folding.
    EXPECT_NEAR(turned, 0.789988, 1e-6);
    EXPECT_NEAR(angle_of(records[49].orientation), 0.789988, 2e-5);
}

TEST_F(Integration, WithoutDampingAFreeBoxKeepsItsAngularMomentum) {
    // Three different half extents give three different moments, 13/3, 10/3 and 5/3 for 1 kg. With
    // equal ones the spin would stay constant and the test would prove little.
    BodyDefinition* d = phys_world->createDefinition(1.0f, SHAPE_BOX, 1, 2, 3, nullptr);
    d->flags |= BD_NOGRAVITY;
    d->angularDamping = 0.0f;
    RigidBody* body = body_at(d);
    body->state().setAngularVelocity(Vector3{1, 1, 1});
    // Read after setAngularVelocity, which sets the momentum to match the spin.
    Vector3 momentum = body->state().angularMomentum;
    for (int n = 1; n <= 200; ++n) {
        phys_world->step(0.02f);
        const BodyState& s = body->state();
        EXPECT_NEAR(s.angularMomentum.x, momentum.x, 1e-5f);
        EXPECT_NEAR(s.angularMomentum.y, momentum.y, 1e-5f);
        EXPECT_NEAR(s.angularMomentum.z, momentum.z, 1e-5f);
        Vector3 w;
        // The stored spin must equal the inverse inertia in world axes times the momentum; if the
        // matrix were not turned along with the body, the two would drift apart.
        w.setRotated(s.worldInverseInertia, s.angularMomentum);
        EXPECT_NEAR(w.x, s.angularVelocity.x, 1e-6f);
        EXPECT_NEAR(w.y, s.angularVelocity.y, 1e-6f);
        EXPECT_NEAR(w.z, s.angularVelocity.z, 1e-6f);
    }
    // The body tumbles: its angular velocity is not the one it started with.
    EXPECT_GT(std::fabs(body->state().angularVelocity.x - 1.0f), 0.01f);
}

TEST_F(Integration, SimpleBodiesTakeOneEulerStep) {
    BodyDefinition* d = sphere_definition(2.0f, BD_SIMPLE | BD_NOGRAVITY);
    RigidBody* body = body_at(d);
    body->state().velocity.set(1, 0, 0);
    body->state().setAngularVelocity(Vector3{0, 1, 0});
    // A pending displacement is added to the position once, without becoming velocity: z ends at
    // 0.5.
    body->state().displacement.set(0, 0, 0.5f);
    body->addForceAtOffset(Vector3{0, 4, 0}, nullptr);
    phys_world->step(0.02f);
    const BodyState& s = body->state();
    // Euler: x' = x + v dt (no dt^2 term), v' = v + a dt.
    EXPECT_FLOAT_EQ(s.position.x, 0.02f);
    // The force gives 4 / 2 = 2 m/s², so the velocity gains 0.04, but y stays 0 because the
    // position uses the velocity from before the step.
    EXPECT_FLOAT_EQ(s.position.y, 0.0f);
    EXPECT_FLOAT_EQ(s.position.z, 0.5f);
    EXPECT_FLOAT_EQ(s.velocity.y, 0.04f);
    // The damping for 2 kg is -0.01, multiplied by the inverse mass 0.5 and the step 0.02: a loss
    // of 0.0001.
    EXPECT_FLOAT_EQ(s.velocity.x, 1.0f - 0.02f * 0.5f * 0.01f);
    EXPECT_NEAR(angle_of(s.orientation), 0.02, 1e-5);
}

TEST_F(Integration, LinearSimpleBodiesNeverTurn) {
    BodyDefinition* d = sphere_definition(1.0f, BD_SIMPLE | BD_LINEAR);
    Matrix3 r;
    r.setFromAxisAngle(1, 2, 3, 0.7f);
    RigidBody* body = phys_world->createBody(d, Vector3{0, 10, 0}, &r);
    // Spin and torque are both present, so a standstill must come from BD_LINEAR and not from a
    // lack of cause.
    body->state().setAngularVelocity(Vector3{3, 0, 0});
    Quaternion q = body->state().orientation;
    Matrix3 m = body->state().rotation;
    for (int n = 0; n < 30; ++n) {
        body->addTorque(Vector3{1, 1, 1});
        phys_world->step(0.02f);
        // Compared byte by byte: even normalising the quaternion or rebuilding the matrix again
        // could change the last bits and fail.
        EXPECT_EQ(std::memcmp(&body->state().orientation, &q, sizeof q), 0);
        EXPECT_EQ(std::memcmp(&body->state().rotation, &m, sizeof m), 0);
    }
    EXPECT_LT(body->state().position.y, 10.0f);
}

TEST_F(Integration, AValidNextStateIsNotIntegratedAgain) {
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(1.0f));
    RigidBody* child =
        w.createAttachedBody(root, sphere_definition(1.0f), Vector3{1, 0, 0}, nullptr);
    // Forces have to be gathered before integrateBody, which is called directly here instead of
    // through step.
    w.applyBodyForces(root);
    w.integrateBody(root, 0.02f);
    // The root and its attached child together count as one integration.
    EXPECT_EQ(w.statistics[PHYS_STAT_INTEGRATIONS], 1);
    Vector3 childNext = child->otherState().position;
    // Shifts the finished next state by hand. If the second call recomputed the child from it, the
    // child would move by 5 as well.
    root->otherState().position.y += 5.0f;
    w.integrateBody(root, 0.02f);
    EXPECT_EQ(w.statistics[PHYS_STAT_INTEGRATIONS], 1);
    EXPECT_EQ(child->otherState().position.y, childNext.y);
    // Once its bit is cleared the root and, below it, the child are computed again.
    root->otherState().stateFlags &= ~BS_VALID;
    w.integrateBody(root, 0.02f);
    EXPECT_EQ(w.statistics[PHYS_STAT_INTEGRATIONS], 2);
    EXPECT_NE(child->otherState().stateFlags & BS_VALID, 0u);
}

TEST_F(Integration, AnAttachedBodyFollowsItsParentWhateverItsForces) {
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(1.0f), 0.0f, 2.0f);
    root->state().setAngularVelocity(Vector3{0, 0, 2});
    Matrix3 tilt;
    tilt.setFromAxisAngle(0, 0, 1, 0.3f);
    RigidBody* child = w.createAttachedBody(root, sphere_definition(1.0f), Vector3{1, 2, 0}, &tilt);
    // On a free body of 1 kg this force alone would add 20 m/s in one step; attached, the child
    // must show none of it.
    child->addForceAtOffset(Vector3{1000, 0, 0}, nullptr);
    child->addTorque(Vector3{0, 500, 0});
    child->state().velocity.set(50, 0, 0);
    w.step(0.02f);

    const BodyState& p = root->state();
    const BodyState& c = child->state();
    Vector3 expected;
    // The attachment is stored in the parent's axes, so it is turned by the parent's new rotation
    // before the parent's new position is added.
    expected.setRotated(p.rotation, child->attachment->position);
    expected.add(p.position);
    EXPECT_NEAR(c.position.x, expected.x, 1e-6f);
    EXPECT_NEAR(c.position.y, expected.y, 1e-6f);
    Quaternion q;
    q.setProduct(p.orientation, child->attachment->orientation);
    // Both the parent's spin and the tilt are about the z axis, so z and w carry the whole
    // rotation.
    EXPECT_NEAR(c.orientation.z, q.z, 1e-6f);
    EXPECT_NEAR(c.orientation.w, q.w, 1e-6f);
    EXPECT_EQ(c.time, p.time);
    EXPECT_EQ(c.angularVelocity.z, p.angularVelocity.z);
    // The point velocity of the parent at the attachment: v + w x r.
    EXPECT_NEAR(c.velocity.x, p.velocity.x - p.angularVelocity.z * (expected.y - p.position.y),
                1e-5f);
}

TEST(InterpolateState, BlendsPositionOrientationAndTime) {
    BodyState a;
    BodyState b;
    a.clear();
    b.clear();
    a.position.set(10, 0, 0);
    a.time = 2.0f;
    Matrix3 r;
    r.setFromAxisAngle(0, 1, 0, 1.0f);
    a.orientation.setFromMatrix(r);
    BodyState out;
    out.clear();
    // These values mark a field that the blend is expected to leave alone.
    out.velocity.set(7, 7, 7);
    phys_interpolate_state(a, b, out, 0.25f);
    // The weight belongs to the first state: 0.25 * 10 + 0.75 * 0 = 2.5. With the weights swapped
    // it would be 7.5.
    EXPECT_FLOAT_EQ(out.position.x, 2.5f);
    EXPECT_FLOAT_EQ(out.time, 0.5f);
    EXPECT_NEAR(angle_of(out.orientation), 0.25, 1e-6);
    // The rotation matrix has to be rebuilt from the blended orientation; it was not part of the
    // input for a.
    EXPECT_NEAR(out.rotation.m[0][2], std::sin(0.25f), 1e-6f);
    EXPECT_EQ(out.velocity.x, 7.0f);
}

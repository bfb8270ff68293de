/*
 * Checks contact resolution by its numbers, on single contacts through resolveImpulse and on the
 * whole world through resolveImpacts. The approach speed is read from the next state, while the
 * resulting velocity, force and displacement go to the current state, so the tests write one and
 * read the other. No step is run, so the forces are seen as stored, before any integration uses
 * them.
 */
#include "tests/physics/contact_harness.h"

namespace {

using PhysSolverTest = ContactTest;

// One contact between a 1 kg ball (A, radius 0.5, its foot at the contact)
// and a second side B, normal +y, with the ball's next-state velocity set so
// that vn is the approach speed; Kn is 1 against a massless floor, Kt along
// the floor 1 + r^2 / I = 3.5.
struct SolverRow {
    const char* what;
    int type;
    float distance;
    // Negative while the ball approaches.
    float vn;
    float slide; // tangential speed along +x
    float restitution;
    float friction;
    bool nextValid;
    // Return value of resolveImpulse: 0 when nothing was applied, 1 when the contact was resolved
    // without sliding, 2 when friction reached its limit.
    int result;
    float impulse;
    float velocityChange; // of A's current velocity along the normal
    float forceY;         // on A, from the correction term
    float forceX;         // on A, from friction
    float displacementY;  // of A
};

const float DT = 0.02f;

// The bounce works out as (1.2 - 0.2) x 1.04 = 1.04, and a gentle 0.1 stays under that 0.2. Reach
// includes 0.05 itself. Stopping a slide of 2 needs 2 / 3.5 = 0.571, more than the friction limit
// 0.5 x 1.04 = 0.52, so the ball slides on; a slide of 0.05 needs just 0.0143 and sticks. Friction
// is stored as a force, hence the division by DT.
const SolverRow rows[] = {
    {"gentle approach", 6, 0.03f, -0.1f, 0.0f, 0.04f, 0.0f, true, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"bounce", 6, 0.03f, -1.2f, 0.0f, 0.04f, 0.0f, true, 1, 1.04f, 1.04f, 0.0f, 0.0f, 0.0f},
    {"at reach", 6, 0.05f, -1.2f, 0.0f, 0.04f, 0.0f, true, 1, 1.04f, 1.04f, 0.0f, 0.0f, 0.0f},
    {"out of reach", 6, 0.0501f, -1.2f, 0.0f, 0.04f, 0.0f, true, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"resting correction", 7, 0.01f, 0.0f, 0.0f, 0.04f, 0.0f, false, 1, 0.0f, 0.0f, 0.2f / DT, 0.0f,
     0.011f},
    {"resting, next valid", 7, 0.025f, 0.0f, 0.0f, 0.04f, 0.0f, true, 0, 0.0f, 0.0f, 0.0f, 0.0f,
     0.0f},
    {"sliding", 6, 0.03f, -1.2f, 2.0f, 0.04f, 0.5f, true, 2, 1.04f, 1.04f, 0.0f, -0.5f * 1.04f / DT,
     0.0f},
    {"sticking", 6, 0.03f, -1.2f, 0.05f, 0.04f, 1.0f, true, 1, 1.04f, 1.04f, 0.0f,
     -0.05f / 3.5f / DT, 0.0f},
};

TEST_F(PhysSolverTest, ResolutionTermsOfNewAndRestingContacts) {
    for (const SolverRow& row : rows) {
        SCOPED_TRACE(row.what);
        RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 0.5f + row.distance, 0.0f);
        RigidBody* ground = floor_box();
        // The current velocity stays zero, so what is read from it afterwards is purely the change
        // made by the contact.
        ball->otherState().velocity.set(row.slide, row.vn, 0.0f);
        // Contact points are in each body's own axes, here the ball's foot and the top of the
        // floor box.
        Vector3 pa = {0.0f, -0.5f, 0.0f};
        Vector3 pb = {0.0f, 1.0f, 0.0f};
        Vector3 n = {0.0f, 1.0f, 0.0f};
        ContactJoint* c = phys_world->addContact(ball, ground, nullptr, nullptr, nullptr, pa, pb, n,
                                                 row.distance, 1.0f);
        ASSERT_NE(c, nullptr);
        c->type = row.type;
        c->restitution = row.restitution;
        c->friction = row.friction;
        if (row.nextValid) {
            ball->otherState().stateFlags |= BS_VALID;
        }
        EXPECT_EQ(c->resolveImpulse(), row.result);
        EXPECT_NEAR(c->impulse, row.impulse, 1e-5f);
        EXPECT_NEAR(ball->state().velocity.y, row.velocityChange, 1e-5f);
        EXPECT_NEAR(ball->state().force.y, row.forceY, 1e-3f);
        EXPECT_NEAR(ball->state().force.x, row.forceX, 1e-3f);
        EXPECT_NEAR(ball->state().displacement.y, row.displacementY, 1e-6f);
        // The next state was computed before this contact acted, so it must lose its valid mark
        // and be computed again.
        if (row.result != 0) {
            EXPECT_EQ(ball->otherState().stateFlags & BS_VALID, 0u);
        }
        phys_world->removeContact(c);
        phys_world->destroyBody(ball);
    }
}

TEST_F(PhysSolverTest, ASeparateRootTakesNoImpulseButReportsAboveItsThreshold) {
    RigidBody* ball = body_at(sphere_definition(2.0f), 0.0f, 0.5f, 0.0f);
    ball->flags |= RB_SEPARATE;
    RigidBody* ground = floor_box();
    own(ball, 1);
    ball->otherState().velocity.set(0.0f, -3.0f, 0.0f);
    Vector3 pa = {0.0f, -0.5f, 0.0f};
    Vector3 pb = {0.0f, 1.0f, 0.0f};
    Vector3 n = {0.0f, 1.0f, 0.0f};
    ASSERT_NE(
        phys_world->addContact(ball, ground, nullptr, nullptr, nullptr, pa, pb, n, 0.0f, 1.0f),
        nullptr);
    EXPECT_EQ(phys_world->resolveImpacts(), 0);
    EXPECT_FLOAT_EQ(ball->state().velocity.y, 0.0f);
    // The contact records an impulse for the report although none of it reaches the ball's
    // velocity.
    EXPECT_FLOAT_EQ(first_contact()->impulse, 0.2f * 1.1f);
    ASSERT_EQ(events_of(1).size(), 1u);
}

TEST_F(PhysSolverTest, ThePositionCorrectionIsSharedBetweenTwoMovingSides) {
    phys_world->gravityOn = 0;
    RigidBody* a = body_at(sphere_definition(1.0f), 0.0f, 1.0f, 0.0f);
    RigidBody* b = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
    Vector3 pa = {0.0f, -0.5f, 0.0f};
    Vector3 pb = {0.0f, 0.5f, 0.0f};
    Vector3 n = {0.0f, 1.0f, 0.0f};
    ContactJoint* c =
        phys_world->addContact(a, b, nullptr, nullptr, nullptr, pa, pb, n, 0.0f, 1.0f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->resolveImpulse(), 1);
    // From a distance of 0 the pair is moved 0.021 apart, half by each of the equal masses.
    // Against the floor the ball takes the whole correction: 0.021 - 0.01 = 0.011.
    EXPECT_NEAR(a->state().displacement.y, 0.0105f, 1e-6f);
    EXPECT_NEAR(b->state().displacement.y, -0.0105f, 1e-6f);
    // Already moved apart by the aim: nothing more.
    EXPECT_EQ(c->resolveImpulse(), 0);
}

} // namespace

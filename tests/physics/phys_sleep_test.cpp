/*
 * Checks when bodies fall asleep, what sleep leaves behind and what waking restores. The waits are
 * computed from the decay of spin and of the force average, then compared with the number of world
 * steps taken. Sleeping moves a root body from the active root to the sleeping root; waking moves
 * it back and refills its force average, which keeps even a resting body awake until that has
 * decayed again.
 */
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using Sleeping = PhysicsTest;

// The first n with 100000 x 0.9^n < 0.1 x mass, in double.
int wake_steps(double mass) {
    int n = 0;
    while (100000.0 * std::pow(0.9, n) >= 0.1 * mass) {
        ++n;
    }
    return n;
}

// Meant for root bodies: an attached body stays under its parent while asleep, so its flag has to
// be checked by itself.
void expect_sleeping(const RigidBody* body) {
    EXPECT_NE(body->flags & RB_ASLEEP, 0u);
    EXPECT_TRUE(is_child_of(body, phys_world->sleepingRoot));
    EXPECT_FALSE(is_child_of(body, phys_world->activeRoot));
    // With both states equal byte for byte, it makes no difference which one is current after a
    // wake.
    EXPECT_EQ(std::memcmp(&body->states[0], &body->states[1], sizeof(BodyState)), 0);
    EXPECT_EQ(length_of(body->state().velocity), 0.0f);
    EXPECT_EQ(length_of(body->state().angularVelocity), 0.0f);
}

} // namespace

TEST_F(Sleeping, ASpinningBodySleepsWhenItsSpinHasDecayed) {
    RigidBody* body = body_at(sphere_definition(1.0f, BD_NOGRAVITY));
    body->state().setAngularVelocity(Vector3{0, 1, 0});
    int expected = 0;
    // The exponent is doubled because the square of the spin is compared: 0.99^686 is about
    // 0.00101, still too much, and 0.99^688 about 0.00099, hence 344 steps.
    while (std::pow(0.99, 2 * expected) >= 0.001) {
        ++expected;
    }
    EXPECT_EQ(expected, 344);
    EXPECT_EQ(steps_until_asleep(body, 400), 344);
    expect_sleeping(body);
}

TEST_F(Sleeping, BodiesAtRestSleepAtOnceAndAgainAfterWaking) {
    struct Row {
        float mass;
        int afterWake;
    };
    // For 1 kg the average must fall below 0.1, a factor of 1e-6, which takes 132 steps; for 1000
    // kg it must fall below 100, a factor of 1e-3, which takes 66.
    const Row rows[] = {{1.0f, 132}, {1000.0f, 66}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mass);
        RigidBody* body = body_at(sphere_definition(r.mass, BD_NOGRAVITY));
        EXPECT_EQ(steps_until_asleep(body, 5), 1);
        expect_sleeping(body);
        body->wake();
        EXPECT_EQ(wake_steps(r.mass), r.afterWake);
        EXPECT_EQ(steps_until_asleep(body, 200), r.afterWake);
        phys_world->destroyBody(body);
    }
}

TEST_F(Sleeping, ABodyWhoseWeightIsCarriedSleepsInTheFirstStep) {
    // 9.81 N upward added before the step cancels the weight of 1 kg.
    RigidBody* body = body_at(sphere_definition(1.0f), 0.0f, 1.0f);
    body->addForceAtOffset(Vector3{0, 9.81f, 0}, nullptr);
    EXPECT_EQ(steps_until_asleep(body, 1), 1);
    expect_sleeping(body);
    EXPECT_EQ(body->state().position.y, 1.0f);
}

TEST_F(Sleeping, WakingPutsARootFirstUnderTheActiveRootWithItsChildren) {
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(1.0f));
    RigidBody* child =
        w.createAttachedBody(root, sphere_definition(1.0f), Vector3{1, 0, 0}, nullptr);
    // Keeps another root in the active list; otherwise coming first after the wake would prove
    // nothing.
    body_at(sphere_definition(1.0f));
    root->sleep();
    expect_sleeping(root);
    EXPECT_NE(child->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(child->parent, root);

    // Cleared by hand so that a refill of the child's average by the wake would show.
    child->forceAverage.setZero();
    root->wake();
    EXPECT_EQ(root->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(child->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(w.activeRoot->firstChild, root);
    EXPECT_FALSE(is_child_of(root, w.sleepingRoot));
    EXPECT_EQ(root->forceAverage.x, 0.0f);
    EXPECT_EQ(root->forceAverage.y, 100000.0f);
    EXPECT_EQ(root->forceAverage.z, 0.0f);
    // An attached body keeps its force average.
    EXPECT_EQ(child->forceAverage.y, 0.0f);
    root->wake(); // awake already: nothing changes
    EXPECT_EQ(w.activeRoot->firstChild, root);
}

TEST_F(Sleeping, SeveralBodiesFallAsleepInOneSettleWalk) {
    PhysicsWorld& w = *phys_world;
    // Three neighbours leave the active list during one walk over it; a walk that read the next
    // link after moving a body would lose the ones behind it.
    RigidBody* bodies[3];
    for (RigidBody*& b : bodies) {
        b = body_at(sphere_definition(1.0f, BD_NOGRAVITY));
    }
    RigidBody* falling = body_at(sphere_definition(1.0f));
    w.step(0.02f);
    for (RigidBody* b : bodies) {
        expect_sleeping(b);
    }
    EXPECT_EQ(w.activeRoot->firstChild, falling);
    EXPECT_EQ(falling->nextSibling, nullptr);
    // Sleepers are left out of every phase of the next step.
    w.step(0.02f);
    EXPECT_EQ(w.statistics[PHYS_STAT_INTEGRATIONS], 1);
}

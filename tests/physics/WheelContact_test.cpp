#include "physics/WheelContact.h"

#include "tests/physics/physics_harness.h"

namespace {

// A tyre under a sphere body (contact point at its centre, so the slip meets
// only its mass) on a massless floor, at dt 0.02.
class WheelContactTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        phys_world->dt = 0.02f;
    }
    void TearDown() override {
        delete contact;
        phys_world->destroyBody(floor);
        PhysicsTest::TearDown();
    }
    void make(float wheelMass, const Vector3& velocity, bool dynamicGround = false) {
        wheel = body_at(sphere_definition(wheelMass), 0.0f, 1.0f, 0.0f);
        wheel->state().velocity = velocity;
        if (dynamicGround) {
            ground = body_at(sphere_definition(1.0f), 0.0f, -1.0f, 0.0f);
        } else {
            floor =
                body_at(phys_world->createDefinition(0.0f, SHAPE_BOX, 5.0f, 1.0f, 5.0f, nullptr),
                        0.0f, -1.0f, 0.0f);
            ground = floor;
        }
        contact = new WheelContact;
        contact->bodyA.moveTo(wheel);
        contact->bodyB.moveTo(ground);
        contact->normal.set(0.0f, 1.0f, 0.0f);
        contact->pointB.set(0.0f, 1.0f, 0.0f);
    }

    RigidBody* wheel = nullptr;
    RigidBody* ground = nullptr;
    RigidBody* floor = nullptr;
    WheelContact* contact = nullptr;
};

// The factor by which the one-step impulse limit scales a force fs along the
// slip of a body of inverse mass kt at slip speed v and dt 0.02.
float impulse_factor(float fs, float v, float kt) {
    float d = v / kt;
    float q = fs * 0.02f + 0.5f * d;
    return q > 0.5f * d ? 0.5f * d / q : 1.0f;
}

struct TyreCase {
    const char* name;
    float mass;
    Vector3 velocity;
    Vector3 tread;
    Vector3 input;
    float limit;
    float lateralRatio;
    int result;
    // The friction force on the ground, before the impulse limit.
    Vector3 force;
    bool sliding;
};

// Slip along x is lateral (the lateral axis is the wheel's x), along z
// longitudinal. A heavy wheel (1e6 kg) slides at once and meets the impulse
// limit only by a hair; the light one grips.
const TyreCase TYRE_CASES[] = {
    {"grip: a third of the stopping force",
     1.0f,
     {0.01f, 0, 0},
     {},
     {0, 100, 0},
     1.0f,
     1.0f,
     1,
     {0.5f, 0, 0},
     false},
    {"slide: 95 % of the limit",
     1e6f,
     {0, 0, 1},
     {},
     {0, 100, 0},
     0.5f,
     1.0f,
     1,
     {0, 0, 47.5f},
     true},
    {"slide along the diagonal: the same circle",
     1e6f,
     {0.70710678f, 0, 0.70710678f},
     {},
     {0, 100, 0},
     0.5f,
     1.0f,
     1,
     {33.587572f, 0, 33.587572f},
     true},
    {"lateral ratio 2, lateral slip: twice the limit",
     1e6f,
     {1, 0, 0},
     {},
     {0, 100, 0},
     0.5f,
     2.0f,
     1,
     {95.0f, 0, 0},
     true},
    {"lateral ratio 2, longitudinal slip: the plain limit",
     1e6f,
     {0, 0, 1},
     {},
     {0, 100, 0},
     0.5f,
     2.0f,
     1,
     {0, 0, 47.5f},
     true},
    {"quadratic drag grows with the square",
     1e6f,
     {0, 0, 0.01f},
     {},
     {0, 100, 0},
     -1e-10f,
     1.0f,
     1,
     {0, 0, 25.0f},
     false},
    {"quadratic drag at twice the slip",
     1e6f,
     {0, 0, 0.02f},
     {},
     {0, 100, 0},
     -1e-10f,
     1.0f,
     1,
     {0, 0, 100.0f},
     false},
    {"quadratic drag is limited by 2 fn",
     1e6f,
     {0, 0, 1},
     {},
     {0, 100, 0},
     -1e-12f,
     1.0f,
     1,
     {0, 0, 190.0f},
     true},
    {"tangential input adds to the stopping force",
     1000.0f,
     {0, 0, 0.01f},
     {},
     {0, 1000, 5},
     1.0f,
     1.0f,
     1,
     {0, 0, 505.0f},
     false},
    {"normal force below 0.001: nothing",
     1.0f,
     {1, 0, 0},
     {},
     {5, 0.0005f, 0},
     1.0f,
     1.0f,
     0,
     {},
     false},
    {"slip of 0.001 m/s or less: not even the input",
     1.0f,
     {0.0009f, 0, 0},
     {},
     {10, 100, 0},
     1.0f,
     1.0f,
     0,
     {},
     false},
    {"the tread's velocity is slip",
     1.0f,
     {},
     {0.01f, 0, 0},
     {0, 100, 0},
     1.0f,
     1.0f,
     1,
     {0.5f, 0, 0},
     false},
    {"a tread rolling with the wheel cancels its slip",
     1.0f,
     {0, 0, 5},
     {0, 0, -5},
     {10, 100, 0},
     1.0f,
     1.0f,
     0,
     {},
     false},
};

TEST_F(WheelContactTest, FrictionForceOfEachCase) {
    for (const TyreCase& c : TYRE_CASES) {
        SCOPED_TRACE(c.name);
        make(c.mass, c.velocity);
        contact->treadVelocity = c.tread;
        contact->inputForce = c.input;
        contact->frictionLimit = c.limit;
        contact->lateralRatio = c.lateralRatio;
        EXPECT_EQ(contact->apply(), c.result);
        Vector3 slip = c.velocity;
        slip.add(c.tread);
        slip.y = 0.0f;
        float factor = c.result == 0
                           ? 1.0f
                           : impulse_factor(length_of(c.force), length_of(slip), 1.0f / c.mass);
        float tolerance = 1e-3f * (1.0f + length_of(c.force));
        expect_vector_near(contact->frictionForce, c.force.x * factor, c.force.y * factor,
                           c.force.z * factor, tolerance);
        if (c.sliding) {
            EXPECT_GT(contact->slipRatio, 1.0f);
        } else {
            EXPECT_EQ(contact->slipRatio, 0.0f);
        }
        // The wheel gets the negative, the massless floor nothing.
        expect_vector_near(wheel->state().force, -contact->frictionForce.x,
                           -contact->frictionForce.y, -contact->frictionForce.z, 1e-4f);
        expect_vector_near(floor->state().force, 0.0f, 0.0f, 0.0f, 0.0f);
        delete contact;
        contact = nullptr;
        phys_world->destroyBody(wheel);
        phys_world->destroyBody(floor);
        floor = nullptr;
    }
}

TEST_F(WheelContactTest, GroundRootTakesTheForceWithoutBeingWoken) {
    make(1.0f, {0.01f, 0.0f, 0.0f}, true);
    ground->sleep();
    contact->inputForce.set(0.0f, 100.0f, 0.0f);
    contact->frictionLimit = 1.0f;
    ASSERT_EQ(contact->apply(), 1);
    // Both sides move: the slip meets both masses and, one metre above the
    // ground sphere's centre, its inertia (inverse 10): Kt = 1 + 1 + 10.
    float expected = 0.01f / (12.0f * 0.02f) / 3.0f;
    expect_vector_near(contact->frictionForce, expected, 0.0f, 0.0f, 1e-5f);
    expect_vector_near(ground->state().force, expected, 0.0f, 0.0f, 1e-5f);
    // Applied at the top of the ground sphere: a torque about z.
    expect_vector_near(ground->state().torque, 0.0f, 0.0f, -expected, 1e-5f);
    EXPECT_NE(ground->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(contact->isValid(), 1);
    phys_world->destroyBody(ground);
    EXPECT_EQ(contact->isValid(), 0);
}

TEST_F(WheelContactTest, NothingWhenNeitherSideIsAwakeWithMass) {
    make(1.0f, {1.0f, 0.0f, 0.0f});
    wheel->sleep();
    contact->inputForce.set(0.0f, 100.0f, 0.0f);
    contact->frictionLimit = 1.0f;
    EXPECT_EQ(contact->apply(), 0);
    expect_vector_near(contact->frictionForce, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(contact->applyForces(), 0);
}

} // namespace

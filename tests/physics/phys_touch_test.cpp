/*
 * Checks how touch-only bodies and sensors report what they meet through events. Direct calls of
 * collideBodies test the geometry carried by a touch event (0x20); the sensor tests step the world
 * and compare the events with overlapCount. An overlap opens with one touch event, lasts over
 * later steps without repeating it, and closes with one end event (0x40), unless the sensor itself
 * is gone.
 */
#include "tests/physics/contact_scene.h"

#include <cmath>

namespace {

using PhysTouchTest = ContactTest;

TEST_F(PhysTouchTest, ATouchOnlyBodyHearsOfATouchInEachBodysAxes) {
    RigidBody* probe = body_at(sphere_definition(1.0f), 0.0f, 0.9f, 0.0f);
    probe->flags |= RB_TOUCHONLY;
    Matrix3 quarter;
    quarter.setFromAxisAngle(0.0f, 0.0f, 1.0f, 1.5707963f);
    RigidBody* other = phys_world->createBody(sphere_definition(1.0f), Vector3{0, 0, 0}, &quarter);
    uint32_t probeOwner = own(probe, 1)->id;
    own(other, 2);
    // The probe is passed second, yet the event names it as bodyA: the touch-only side comes first
    // whatever the argument order.
    EXPECT_EQ(phys_world->collideBodies(other, probe), 0);
    std::vector<SeenEvent> touches = events_of(0x20);
    ASSERT_EQ(touches.size(), 1u);
    const SeenEvent& e = touches[0];
    EXPECT_EQ(e.target, probeOwner);
    EXPECT_FALSE(e.withSender);
    EXPECT_EQ(e.bodyA, probe);
    EXPECT_EQ(e.bodyB, other);
    expect_point_near(e.normal, 0.0f, 1.0f, 0.0f);
    expect_point_near(e.pointA, 0.0f, 0.0f, 0.0f);
    expect_point_near(e.pointB, 0.5f, 0.0f, 0.0f); // B's up is its +x
    // The centres are 0.9 apart and the other's radius is 0.5; the probe's own radius is not taken
    // off, which is also why pointA is its centre.
    EXPECT_NEAR(e.distance, 0.4f, 1e-5f);
    // The record is gone with the call: its token names nothing now.
    EXPECT_EQ(sys_token_get(e.token, TOKEN_TOUCH), nullptr);
    EXPECT_EQ(phys_world->contactCount, 0);
    EXPECT_EQ(phys_world->overlapCount, 0);
    // Out of reach: no touch.
    probe->otherState().position.y = 1.0f;
    // Moving the other state alone is enough, as that is the position tested here. At 1.0 the
    // centres are exactly the two radii apart, which does not count as a touch; the one event
    // found is the earlier one.
    phys_world->collideBodies(probe, other);
    EXPECT_EQ(events_of(0x20).size(), 1u);
}

TEST_F(PhysTouchTest, ACapsuleTouchingByItsEdgeGetsTheTiltedNormalAndPoints) {
    BodyDefinition* d =
        phys_world->createDefinition(1.0f, SHAPE_CAPSULE_Z, 1.0f, 0.2f, 0.0f, nullptr);
    RigidBody* capsule = body_at(d, 0.0f, 0.6f, 0.0f);
    capsule->flags |= RB_TOUCHONLY;
    RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
    own(capsule, 1);
    phys_world->collideBodies(capsule, ball);
    std::vector<SeenEvent> touches = events_of(0x20);
    ASSERT_EQ(touches.size(), 1u);
    const SeenEvent& e = touches[0];
    // 0.7 is the ball's radius 0.5 plus the capsule's 0.2. The reported point is where the
    // capsule's axis is exactly that far from the ball's centre, sqrt(0.49 - 0.36) = 0.361 along
    // z, and not the nearest point in the middle.
    float along = std::sqrt(0.7f * 0.7f - 0.6f * 0.6f);
    expect_point_near(e.normal, 0.0f, 0.6f / 0.7f, along / 0.7f);
    expect_point_near(e.pointA, 0.0f, 0.0f, along);
    EXPECT_NEAR(length_of(e.pointB), 0.5f, 1e-5f); // on B's surface
    expect_point_near(e.pointB, 0.0f, 0.5f * 0.6f / 0.7f, 0.5f * along / 0.7f);
    // Still measured at the nearest point of the axis: 0.6 - 0.5.
    EXPECT_NEAR(e.distance, 0.1f, 1e-5f);
}

// A sensor of radius 1 at the origin and a ball beside it, without gravity,
// each an object under the world root and kept awake, stepped by the world.
class SensorTest : public ContactScene {
protected:
    void SetUp() override {
        ContactScene::SetUp();
        phys_world->gravityOn = 0;
        sensor = body_at(sphere_definition(1.0f, 0, 1.0f), 0.0f, 0.0f, 0.0f);
        sensor->flags |= RB_TOUCHONLY | RB_SENSOR;
        // The radii add up to 1.5, so at 1.2 the two overlap from the start.
        ball = body_at(sphere_definition(1.0f), 1.2f, 0.0f, 0.0f);
        sensorObject = place(sensor);
        ballObject = place(ball);
        // At rest without gravity both would fall asleep, and sleepers are left out of the step's
        // phases.
        keep_awake(sensor);
        keep_awake(ball);
    }
    void move_ball(float x) {
        // Both states get the new place, so it holds whichever of them the step reads.
        ball->state().position.x = x;
        ball->otherState().position.x = x;
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) {
            phys_world->step(0.02f);
        }
    }
    RigidBody* sensor = nullptr;
    RigidBody* ball = nullptr;
    GameInstanceResource* sensorObject = nullptr;
    GameInstanceResource* ballObject = nullptr;
};

TEST_F(SensorTest, AnOverlapIsReportedOnceAndEndsOnceAfterTheBodyLeaves) {
    steps(5);
    EXPECT_EQ(events_of(0x20).size(), 1u);
    EXPECT_EQ(phys_world->overlapCount, 1);
    move_ball(10.0f);
    steps(5);
    std::vector<SeenEvent> ended = events_of(0x40);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].target, sensorObject->id);
    EXPECT_EQ(ended[0].bodyA, sensor);
    EXPECT_EQ(ended[0].bodyB, ball);
    // An end has no touch to describe, so its points and normal are zero.
    expect_point_near(ended[0].pointA, 0.0f, 0.0f, 0.0f);
    expect_point_near(ended[0].pointB, 0.0f, 0.0f, 0.0f);
    expect_point_near(ended[0].normal, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(phys_world->overlapCount, 0);
}

TEST_F(SensorTest, AnUntouchedOverlapLastsWhileTheBoundingSpheresMeet) {
    steps(1);
    ASSERT_EQ(events_of(0x20).size(), 1u);
    ballObject->flags |= RIF_NOCOLLISION; // no more touches
    steps(5);
    EXPECT_TRUE(events_of(0x40).empty());
    // The first four terms make 1.65, up to which the bounding spheres still meet, although the
    // shapes themselves part at 1.5; the last 0.01 separates them.
    move_ball(1.0f + 0.05f + 0.55f + 0.05f + 0.01f);
    steps(1);
    EXPECT_EQ(events_of(0x40).size(), 1u);
}

TEST_F(SensorTest, PartsOfOneCarMakeOneOverlapAndANewOwnerAnother) {
    // Out of the sensor's reach, so that the car alone makes events.
    move_ball(10.0f);
    RigidBody* car = body_at(sphere_definition(1.0f, 0, 1.0f), 0.0f, 1.5f, 0.0f);
    phys_world->createAttachedBody(car, sphere_definition(1.0f, 0, 0.3f), Vector3{0.3f, 0.6f, 0.0f},
                                   nullptr);
    phys_world->createAttachedBody(car, sphere_definition(1.0f, 0, 0.3f),
                                   Vector3{-0.3f, 0.6f, 0.0f}, nullptr);
    place(car);
    keep_awake(car);
    steps(2);
    std::vector<SeenEvent> touches = events_of(0x20);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].bodyB, car);
    EXPECT_EQ(phys_world->overlapCount, 1);

    // Pooled and taken over by another object: a new overlap.
    car->owner.bind(gameNode(root, RIF_OBJECT, scene_box({0, -20, 0}, {1, 1, 1})));
    steps(1);
    EXPECT_EQ(events_of(0x20).size(), 2u);
    // The overlap under the old owner stays open because the body has not left, so both are
    // counted.
    EXPECT_EQ(phys_world->overlapCount, 2);
    phys_world->destroyBody(car);
    steps(1); // the touched body is gone: both end
    EXPECT_EQ(events_of(0x40).size(), 2u);
    EXPECT_EQ(phys_world->overlapCount, 0);
}

TEST_F(SensorTest, ASensorDestroyedWhileOverlappingEndsSilently) {
    steps(1);
    ASSERT_EQ(phys_world->overlapCount, 1);
    // End events go to the sensor's object. With the sensor gone the next step drops the record
    // silently, whereas losing the touched body, as with the car above, still sends an end.
    phys_world->destroyBody(sensor);
    steps(1);
    EXPECT_EQ(phys_world->overlapCount, 0);
    EXPECT_TRUE(events_of(0x40).empty());
}

} // namespace

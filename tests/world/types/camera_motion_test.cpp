// The camera's control, drive and animate passes.
#include "physics/BodyState.h"
#include "platform/Ypr.h"
#include "resources/RenderInstanceResource.h"
#include "tests/world/types/CameraTest.h"

#include <cmath>
#include <string>

namespace {

// A game object whose getInfo 2 writes its place.
class PlacedStandIn : public GameType {
public:
    Vector3 place = {};
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        (void)record;
        auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR));
        if (code != 2 || out == nullptr) {
            return 0;
        }
        *out = place;
        return 1;
    }
};

class CameraMotion : public CameraTest {
public:
    // A controller object of a stand-in type with the given axes.
    Resource* controller(const std::map<int, float>& axes) {
        auto* native = new AxisStandIn;
        native->axes = axes;
        return object(typeWith(native));
    }
};

TEST_F(CameraMotion, FreeFlightTurnsTheAxesIntoForceTorqueAndZoom) {
    Resource* made = makeCamera("");
    CameraInstance* c = camera(made);
    Resource* pad = controller({{1, 0.2f},
                                {2, 0.4f},
                                {3, 0.6f},
                                {4, 0.1f},
                                {5, 0.2f},
                                {6, 0.3f},
                                {7, 0.01f},
                                {8, 0.02f},
                                {10, 0.05f},
                                {11, 0.5f}});
    command(made, ("activate " + std::to_string(pad->id)).c_str());
    c->angleOfView = 90.0f; // torque factor 1 after the easing below
    c->targetAngleOfView = 80.0f;
    c->angleOfViewRate = 0.0f;
    cameraType->control(c, 0.5f);
    EXPECT_FLOAT_EQ(c->steeringForce.x, 3.0f * -0.2f);
    EXPECT_FLOAT_EQ(c->steeringForce.y, 3.0f * 0.4f);
    EXPECT_FLOAT_EQ(c->steeringForce.z, 3.0f * (-0.6f + 10.0f));
    const float k = 0.001f / 0.5f;
    EXPECT_NEAR(c->steeringTorque.x, (0.2f - 0.4f) * k, 1e-8f);
    EXPECT_NEAR(c->steeringTorque.y, (0.1f - 0.2f) * k, 1e-8f);
    EXPECT_NEAR(c->steeringTorque.z, 0.3f * k, 1e-8f);
    EXPECT_FLOAT_EQ(c->targetAngleOfView, 80.0f * 1.25f);

    // The angle of view eases toward its target; the torque scales with it.
    c->angleOfViewRate = 2.0f;
    c->angleOfView = 45.0f;
    c->targetAngleOfView = 85.0f;
    pad = controller({});
    command(made, ("activate " + std::to_string(pad->id)).c_str());
    cameraType->control(c, 0.25f);
    EXPECT_FLOAT_EQ(c->angleOfView, 45.0f + 0.25f * 2.0f * 40.0f);
}

TEST_F(CameraMotion, AControllerWithoutAFollowTargetKeepsTheCameraStopping) {
    Resource* made = makeCamera("");
    CameraInstance* c = camera(made);
    Resource* pad = controller({{7, 0.01f}, {8, -0.02f}});
    command(made, ("control " + std::to_string(pad->id)).c_str());
    for (int frame = 0; frame < 3; ++frame) {
        cameraType->control(c, 0.02f);
        EXPECT_FLOAT_EQ(c->followDistance, 0.1f);
        EXPECT_FLOAT_EQ(c->steeringForce.x, -4.0f);
        EXPECT_FLOAT_EQ(c->steeringForce.y, -8.0f);
        EXPECT_FLOAT_EQ(c->steeringTorque.length(), 0.0f);
        cameraType->drive(c, 0.02f);
        EXPECT_FLOAT_EQ(c->followDistance, 0.0f);
    }
    // Without a controller nothing steers.
    command(made, "deactivate");
    cameraType->control(c, 0.02f);
    EXPECT_FLOAT_EQ(c->steeringForce.length(), 0.0f);
}

// Automatic angle of view from the look distance, limited to 7..120; a look
// point at the anchor gives no turn (and no NaN).
TEST_F(CameraMotion, TheAutomaticAngleOfViewFollowsTheLookDistance) {
    Resource* made = makeCamera("0,0,0,0,0,0,4");
    CameraInstance* c = camera(made);
    Resource* target = record(UC_IGAME);
    target->setLoaded(1);
    struct Case {
        float distance;
        float angle;
    };
    for (const Case& k : {Case{5.0f, 90.0f}, Case{100.0f, 7.0f}, Case{1.0f, 120.0f}}) {
        command(made, ("look " + std::to_string(target->id)).c_str());
        c->lookTarget.assign(c->view); // neither object nor body: a world point
        c->lookOffset.set(0.0f, 0.0f, -k.distance);
        cameraType->drive(c, 0.02f);
        EXPECT_NEAR(c->lookDistance, k.distance, 1e-4f);
        EXPECT_NEAR(c->targetAngleOfView, k.angle, 0.01f) << k.distance;
    }
    RigidBody* b = body(made);
    b->state().torque.setZero();
    c->lookOffset.setZero();
    cameraType->drive(c, 0.02f);
    EXPECT_FLOAT_EQ(c->lookDistance, 0.0f);
    EXPECT_FALSE(std::isnan(b->state().torque.x));
    EXPECT_FLOAT_EQ(b->state().torque.length(), 0.0f);
}

TEST_F(CameraMotion, DriveWritesTheViewsAngleAndPlanesAndBrakesAStoppedCamera) {
    Resource* made = makeCamera("0,0,0,0,0,0,0,1,0,0.5,100");
    CameraInstance* c = camera(made);
    c->angleOfView = 33.0f;
    RigidBody* b = body(made);
    b->state().velocity.set(1.0f, 0.0f, 0.0f);
    b->state().force.setZero();
    cameraType->drive(c, 0.02f);
    auto& view = static_cast<CameraTypeResource*>(c->renderType.getResource())->data;
    EXPECT_FLOAT_EQ(view.aov, 33.0f);
    EXPECT_FLOAT_EQ(view.nearPlane, 5.0f);
    EXPECT_FLOAT_EQ(view.farPlane, 1000.0f);
    EXPECT_FLOAT_EQ(b->state().force.x, -1.0f);
    EXPECT_EQ(b->otherState().stateFlags & BS_VALID, 0u);
    // A free-flying camera brakes the same way, whatever it follows.
    command(made, "activate 0");
    command(made, ("move " + std::to_string(owner->id) + " 0,0,0 5").c_str());
    b->state().velocity.set(0.0f, 2.0f, 0.0f);
    b->state().force.setZero();
    cameraType->drive(c, 0.02f);
    EXPECT_FLOAT_EQ(b->state().force.x, 0.0f);
    EXPECT_FLOAT_EQ(b->state().force.y, -2.0f);
}

TEST_F(CameraMotion, TheFollowForceIsHeldToTheMaximum) {
    Resource* made = makeCamera("");
    CameraInstance* c = camera(made);
    Resource* target = record(UC_IGAME);
    target->setLoaded(1);
    command(made, ("move " + std::to_string(target->id) + " 0,0,0 1").c_str());
    c->followTarget.assign(c->view); // the offset as a world point
    c->followOffset.set(50.0f, 0.0f, 0.0f);
    RigidBody* b = body(made);
    b->state().force.setZero();
    cameraType->drive(c, 0.02f);
    EXPECT_NEAR(b->state().force.length(), 1.0f, 1e-5f); // "camera_max_force" 0: 1.0
    EXPECT_GT(b->state().force.x, 0.0f);
}

// animate aims the view's bone at the look point (pitch raised by 0.2) and
// lets the body go; "activate" attaches it again.
TEST_F(CameraMotion, AnimateAimsTheViewAndActivateAttachesTheBodyAgain) {
    Resource* made = makeCamera("");
    CameraInstance* c = camera(made);
    Resource* target = record(UC_IGAME);
    target->setLoaded(1);
    command(made, ("look " + std::to_string(target->id)).c_str());
    c->lookTarget.assign(c->view);
    c->lookOffset.set(0.0f, 0.0f, -5.0f);
    cameraType->animate(c, 0.02f);
    RenderInstanceData& view = static_cast<RenderInstanceResource*>(c->view.getResource())->data;
    RenderBone* bone = view.findBoneByName("bone00");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->attached.getResource(), nullptr);
    command(made, "activate 0");
    EXPECT_EQ(bone->attached.getResource(), c->body.getResource());
}

// The follow point of a game object is its place plus the offset, at rest;
// that of a body is the offset in its frame, moving with the body.
TEST_F(CameraMotion, FollowingPullsTowardAnObjectsOrABodysFollowPoint) {
    auto* placed = new PlacedStandIn;
    placed->place.set(0.0f, 0.0f, -5.0f);
    // In the camera's world tree, or the camera lets it go.
    Resource* target = object(typeWith(placed), false, owner);
    Matrix3 yaw;
    yaw.setFromYpr(Ypr{1.5707964f, 0.0f, 0.0f});
    RigidBody* moving = nullptr;
    Resource* instance = placedBody({0.0f, 0.0f, -5.0f}, yaw, &moving);
    moving->state().velocity.set(0.0f, 0.0f, 0.2f);
    Vector3 bodyPoint;
    const Vector3 offset = {1.0f, 0.0f, 0.0f};
    moving->localToWorld(&offset, bodyPoint);
    ASSERT_GT(std::fabs(bodyPoint.x - 1.0f), 0.5f); // the offset turned with the body
    struct Case {
        Resource* target;
        Vector3 point;
        float closing; // target velocity along the pull
    };
    const Case cases[] = {{target, {1.0f, 0.0f, -5.0f}, 0.0f}, {instance, bodyPoint, 1.0f}};
    for (const Case& k : cases) {
        Resource* made = makeCamera("");
        CameraInstance* c = camera(made);
        Vector3 n = k.point;
        const float length = n.length();
        n.scale(1.0f / length);
        // 0.25 m short of the distance: a pull below the maximum force.
        const std::string distance = std::to_string(length - 0.25f);
        command(made, ("move " + std::to_string(k.target->id) + " 1,0,0 " + distance).c_str());
        RigidBody* b = body(made);
        b->state().force.setZero();
        cameraType->drive(c, 0.02f);
        const float closing = k.closing * (n.z * 0.2f);
        const float pull = 0.25f * 3.0f + closing * 1.5f;
        const Vector3& f = b->state().force;
        EXPECT_NEAR(f.x, n.x * pull, 1e-4f) << k.target->id;
        EXPECT_NEAR(f.y, n.y * pull, 1e-4f);
        EXPECT_NEAR(f.z, n.z * pull, 1e-4f);
    }
}

// Circling pushes the camera up or down until it looks down at 0.3 rad onto
// what it looks at (to within the 0.01 it tolerates): from below it rises,
// from above it sinks.
TEST_F(CameraMotion, CirclingSettlesAtAPitchOfMinusPointThree) {
    for (const char* start : {"0,0,10,0,0,0,0", "0,5,10,0,-0.46,0,0"}) {
        Resource* made = makeCamera(start);
        CameraInstance* c = camera(made);
        Resource* target = record(UC_IGAME, owner);
        target->setLoaded(1);
        const std::string id = std::to_string(target->id);
        command(made, ("move " + id + " 0,0,0 0").c_str());
        // A gentle turn toward the look point keeps the pitch smooth.
        command(made, ("look " + id + " 0,0,0 0,0,0 0.5").c_str());
        command(made, "circle 0");
        // Neither an object nor a body: both points are the offsets in the world.
        c->followTarget.assign(c->view);
        c->lookTarget.assign(c->view);
        RigidBody* b = body(made);
        const float height = b->state().position.y;
        // Driven from inside each physics step.
        world_game.registerCallback(ref(made), 9);
        for (int step = 0; step < 3000; ++step) {
            phys_world->step(0.02f);
        }
        world_game.unregisterCallback(ref(made), 9);
        Ypr angles;
        angles.setFromMatrix(b->rotation());
        EXPECT_NEAR(angles.pitch, -0.3f, 0.011f) << start;
        EXPECT_NEAR(b->state().position.y, 10.0f * std::tan(0.3f), 0.15f) << height;
        EXPECT_NE(c->cameraFlags & CAMERA_CIRCLING, 0u);
    }
}

} // namespace

// The camera's control, drive and animate passes.
#include "physics/BodyState.h"
#include "platform/Ypr.h"
#include "resources/RenderInstanceResource.h"
#include "tests/world/types/CameraTest.h"

#include <cmath>
#include <string>

namespace {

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

} // namespace

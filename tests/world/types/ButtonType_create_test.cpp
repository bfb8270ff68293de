// Placing buttons: the trigger body, the look riding it and the event mask.
#include "tests/world/types/ButtonTest.h"

#include <string>

namespace {

class ButtonCreation : public ButtonTest {};

TEST_F(ButtonCreation, TheBodyStandsAtThePoseAndTheLookRidesIt) {
    ButtonType* type = buttonType(kPanelButton);
    Resource* button = control(type, "1,2,3,1.5707964,0,0");
    EXPECT_EQ(type->loadCount, 1);
    auto* record = recordOf<ButtonInstance>(button);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->status, 1);
    EXPECT_EQ(data(button).eventMask, WORLD_BUTTON_EVENT_MASK);
    RigidBody* body = bodyOf(record->physics);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(record->physics.getResource()->parentRecord(), button);
    EXPECT_EQ(body->owner.getResource(), button);
    EXPECT_NEAR(body->state().position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(body->state().position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(body->state().position.z, 3.0f, 1e-5f);
    // R from the yaw of a quarter turn, times the identity.
    Matrix3 expected;
    Ypr angles;
    angles.set(1.5707964f, 0.0f, 0.0f);
    expected.setFromYpr(angles);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(body->state().rotation.m[r][c], expected.m[r][c], 1e-6f);
        }
    }

    ASSERT_EQ(record->render.getResource(), child_named(button, "r_object"));
    EXPECT_EQ(children_named(button, "r_object"), 1);
    ResourceRef attached;
    Matrix4 bone = bone_of(record->render, attached);
    EXPECT_EQ(attached.getResource(), record->physics.getResource());
    // The render pose in render units, ten to the metre.
    EXPECT_FLOAT_EQ(bone.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(bone.m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(bone.m[3][2], 1.0f);
}

// Without a "body" line there is nothing to click: no physics instance,
// and events change nothing.
TEST_F(ButtonCreation, AButtonWithoutABodyHasNoPhysicsAndIgnoresEvents) {
    ButtonType* type = buttonType("render 30 0 0 0.1 0 0 0\n");
    Resource* button = control(type, "0,0,0,0,0,0");
    auto* record = recordOf<ButtonInstance>(button);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->physics.id(), 0u);
    EXPECT_EQ(children_named(button, "r_object"), 1);
    gui(button, "1 0");
    command(button, "status 2");
    EXPECT_EQ(record->status, 1);
}

} // namespace

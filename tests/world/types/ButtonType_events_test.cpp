// What buttons do with the cursor's GUI events and their text commands.
#include "resources/RefNode.h"
#include "tests/world/types/ButtonTest.h"

#include <string>
#include <vector>

namespace {

class ButtonEvents : public ButtonTest {
public:
    void SetUp() override {
        ButtonTest::SetUp();
        type = buttonType(kPanelButton);
        button = control(type, "0,0,5,0,0,0");
        record = recordOf<ButtonInstance>(button);
        body = bodyOf(record->physics);
        ASSERT_NE(body, nullptr);
    }
    float z() const { return body->state().position.z; }

    ButtonType* type = nullptr;
    Resource* button = nullptr;
    ButtonInstance* record = nullptr;
    RigidBody* body = nullptr;
};

struct GuiRow {
    std::vector<std::string> events;
    float travel; // along z, from the start
};

TEST_F(ButtonEvents, PressesMoveTheButtonInReleasesOutOtherKindsNot) {
    const GuiRow rows[] = {
        {{"1 0"}, -0.1f},
        {{"1 0", "1 0"}, -0.2f},
        {{"1 0", "1 0", "2 0"}, -0.1f},
        {{"2 0"}, 0.1f},
        {{"2 0", "2 0"}, 0.2f},
        {{"11 0 4 5 6"}, 0.0f},
        {{"3 1", "0 0", "-1 7"}, 0.0f},
        {{"garbage", ""}, 0.0f},
    };
    for (const GuiRow& row : rows) {
        SCOPED_TRACE(row.events.front());
        PhysicsRef::setMatrix(record->physics, nullptr, nullptr);
        Vector3 start = body->state().position;
        for (const std::string& event : row.events) {
            gui(button, event);
        }
        EXPECT_NEAR(z() - start.z, row.travel, 1e-5f);
        EXPECT_EQ(body->state().position.x, start.x);
        EXPECT_EQ(body->state().position.y, start.y);
    }
}

// After a move both states hold the new place, the body's box covers it
// and the button's bound follows.
TEST_F(ButtonEvents, AMoveReachesBothStatesTheBodysBoxAndTheButtonsBound) {
    gui(button, "1 0");
    gui(button, "1 0");
    EXPECT_NEAR(z(), 4.8f, 1e-5f);
    EXPECT_EQ(body->otherState().position.z, body->state().position.z);
    auto* instance = static_cast<InstanceResource*>(record->physics.getResource());
    auto* own = static_cast<InstanceResource*>(button);
    EXPECT_EQ(instance->bound.mode, BOUND_AABB);
    EXPECT_NEAR(instance->bound.center.z, 4.8f, 1e-5f);
    EXPECT_EQ(own->bound.mode, BOUND_AABB);
    EXPECT_NEAR(own->bound.center.z, 4.8f, 1e-5f);
}

struct StatusRow {
    std::vector<std::string> commands;
    float travel;
    int status;
};

// "status 2" holds the button in once: a second one first lets it out.
TEST_F(ButtonEvents, StatusTwoHoldsTheButtonInOnce) {
    const StatusRow rows[] = {
        {{"status 1"}, 0.0f, 1},
        {{"status 2"}, -0.05f, 2},
        {{"status 2", "status 2"}, -0.05f, 2},
        {{"status 2", "status 1"}, 0.0f, 1},
        {{"STATUS 2", "status 7"}, 0.0f, 7},
        {{"status"}, 0.0f, 1},
    };
    for (const StatusRow& row : rows) {
        SCOPED_TRACE(row.commands.back());
        command(button, "status 1");
        PhysicsRef::setMatrix(record->physics, nullptr, nullptr);
        float start = z();
        for (const std::string& text : row.commands) {
            command(button, text);
        }
        EXPECT_NEAR(z() - start, row.travel, 1e-5f);
        EXPECT_EQ(record->status, row.status);
    }
}

TEST_F(ButtonEvents, RenderTakesAnotherRenderInstanceAsTheLook) {
    Resource* old = record->render.getResource();
    ResourceRef other;
    command(button, otherLook(button, other));
    EXPECT_EQ(record->render.id(), other.id());
    ResourceRef attached;
    Matrix4 bone = bone_of(record->render, attached);
    EXPECT_EQ(attached.getResource(), record->physics.getResource());
    EXPECT_FLOAT_EQ(bone.m[3][2], 1.0f);
    // The old look is queued to go.
    bool queued = false;
    for (T_ListNode* node = world_game.deleteQueue.first(); node != nullptr; node = node->next()) {
        queued = queued || static_cast<RefNode*>(node)->ref.getResource() == old;
    }
    EXPECT_TRUE(queued);
}

// An id of any other kind of record, or of nothing, leaves the look alone
// (its data would be read as a render instance's).
TEST_F(ButtonEvents, RenderWithAnIdThatIsNoRenderInstanceChangesNothing) {
    uint32_t look = record->render.id();
    const uint32_t ids[] = {record->physics.id(), button->id, packageId(12), 0u, 0x7fff1234u};
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        char text[32];
        sys_snprintf(text, 32, "render %d", static_cast<int>(id));
        command(button, text);
        EXPECT_EQ(record->render.id(), look);
    }
    EXPECT_TRUE(world_game.deleteQueue.isEmpty());
}

class ButtonWithoutLook : public ButtonTest {};

// A type without a look ignores "render".
TEST_F(ButtonWithoutLook, IgnoresRender) {
    Resource* plain = control(buttonType("body Meshes\\panel.msh 0 0 0\n"), "0,0,0,0,0,0");
    auto* own = recordOf<ButtonInstance>(plain);
    ResourceRef other;
    command(plain, otherLook(plain, other));
    EXPECT_EQ(own->render.id(), 0u);
}

} // namespace

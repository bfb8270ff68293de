// The camera's text commands.
#include "render/CameraView.h"
#include "render/RenderSystem.h"
#include "render/RenderViewport.h"
#include "resources/res_create.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/world/types/CameraTest.h"

#include <cstdio>
#include <string>

namespace {

using CameraCommands = CameraTest;

// Compares addresses, so this very view has to be linked in the list. An empty list gives false.
bool in_list(T_List& list, CameraView* view) {
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        if (node == view) {
            return true;
        }
    }
    return false;
}

// "render" shows the view in the viewport at its order (a negative order
// counts as 0), makes the body a listener and takes the far plane and an
// automatic aspect; "hide" takes all of it back.
TEST_F(CameraCommands, RenderShowsTheViewAtItsOrderAndHideTakesItBack) {
    rnd_test_use_record();
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    Resource* screenRecord = res_create_viewport(0, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(screenRecord, nullptr);
    ResourceRef& screen = ref(screenRecord);
    struct Case {
        const char* format;
        int32_t order;
    };
    // Each format gives the viewport's id and then up to three numbers, the last being the order.
    // The first case stops after 0x9 and 1, so its order is missing and becomes 0; -2 is raised to
    // 0 and 3 is kept.
    const Case cases[] = {
        {"render 0x%x 0x9 1", 0}, {"render %u 0 0 -2", 0}, {"render %u 0 0 3", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Resource* made = makeCamera("0,0,0,0,0,0,2,1,0,0.5,100");
        CameraInstance* cam = camera(made);
        char text[64];
        std::snprintf(text, sizeof text, c.format, screenRecord->id);
        command(made, text);
        RenderViewport* port = rnd_system.findViewport(screen);
        ASSERT_NE(port, nullptr);
        CameraView* view = port->findView(cam->view);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(in_list(port->activeViews, view));
        EXPECT_EQ(view->order, c.order);
        // Each case makes its own camera, so the count is 1 again in later cases because "hide"
        // brought it back to 0 in the case before.
        EXPECT_EQ(world_game.listenerCount, 1);
        // The camera was made with 100 as its last parameter; 800 shows that the command replaced
        // it.
        EXPECT_FLOAT_EQ(cam->farPlane, 800.0f);
        auto& type = static_cast<CameraTypeResource*>(cam->renderType.getResource())->data;
        EXPECT_FLOAT_EQ(type.aspect, 0.0f);
        std::snprintf(text, sizeof text, "hide %u", screenRecord->id);
        command(made, text);
        EXPECT_EQ(port->findView(cam->view), nullptr);
        EXPECT_EQ(world_game.listenerCount, 0);
    }
    rnd_system.shutdown();
}

TEST_F(CameraCommands, LookMoveCircleZoomAndFollowSetTheirFields) {
    Resource* made = makeCamera("");
    CameraInstance* c = camera(made);
    Resource* target = record(UC_IGAME);
    target->setLoaded(1);
    std::string id = std::to_string(target->id);

    // After the id come the offset, the anchor and the gain. The two y values differ, 2 and 0.5,
    // so swapped points would show.
    command(made, ("look " + id + " 1,2,3 0,0.5,0 4").c_str());
    EXPECT_EQ(c->lookTarget.getResource(), target);
    EXPECT_FLOAT_EQ(c->lookOffset.y, 2.0f);
    EXPECT_FLOAT_EQ(c->lookAnchor.y, 0.5f);
    EXPECT_FLOAT_EQ(c->torqueGain, 4.0f);
    command(made, ("LOOK " + id + " 1,2,3 0,0,0 -1").c_str());
    EXPECT_FLOAT_EQ(c->torqueGain, 4.0f); // a gain of -1 keeps it
    // With just an id the offset goes back to zero, and the gain falls to 2 where -1 had kept the
    // 4.
    command(made, ("look " + id).c_str());
    EXPECT_FLOAT_EQ(c->torqueGain, 2.0f); // none: "camera_torque"
    EXPECT_FLOAT_EQ(c->lookOffset.y, 0.0f);

    command(made, "circle 2.5");
    EXPECT_FLOAT_EQ(c->circleForce.x, 2.5f);
    EXPECT_FLOAT_EQ(c->circleForce.y, 0.0f);
    EXPECT_NE(c->cameraFlags & CAMERA_CIRCLING, 0u);
    // "move" takes its distance between the two points: offset 0,1,4, distance 6, anchor 0,0,-1.
    // It also ends circling, clearing the force of 2.5 as well as the flag.
    command(made, ("move " + id + " 0,1,4 6 0,0,-1").c_str());
    EXPECT_FLOAT_EQ(c->circleForce.x, 0.0f);
    EXPECT_EQ(c->cameraFlags & CAMERA_CIRCLING, 0u);
    EXPECT_EQ(c->followTarget.getResource(), target);
    EXPECT_FLOAT_EQ(c->followOffset.z, 4.0f);
    EXPECT_FLOAT_EQ(c->followDistance, 6.0f);
    EXPECT_FLOAT_EQ(c->followAnchor.z, -1.0f);

    command(made, "zoom 30 5");
    EXPECT_FLOAT_EQ(c->targetAngleOfView, 30.0f);
    EXPECT_FLOAT_EQ(c->angleOfViewRate, 5.0f);
    command(made, "zoom 45");
    EXPECT_FLOAT_EQ(c->targetAngleOfView, 45.0f);
    EXPECT_FLOAT_EQ(c->angleOfViewRate, 5.0f); // missing: kept

    // One id serves as both targets, and both offsets become zero; the follow offset still held
    // 0,1,4 from "move". The joined string lives until the full expression ends, so its c_str()
    // stays valid during the call.
    command(made, ("follow 0x" +
                   [&] {
                       char hex[16];
                       std::snprintf(hex, sizeof hex, "%x", target->id);
                       return std::string(hex);
                   }())
                      .c_str());
    EXPECT_EQ(c->lookTarget.getResource(), target);
    EXPECT_EQ(c->followTarget.getResource(), target);
    EXPECT_FLOAT_EQ(c->lookOffset.length(), 0.0f);
    EXPECT_FLOAT_EQ(c->followOffset.length(), 0.0f);

    // Free flight drops both targets, which "follow" has just set.
    command(made, ("activate " + id).c_str());
    EXPECT_EQ(c->controller.getResource(), target);
    EXPECT_NE(c->cameraFlags & CAMERA_FREE_FLIGHT, 0u);
    EXPECT_EQ(c->lookTarget.getResource(), nullptr);
    EXPECT_EQ(c->followTarget.getResource(), nullptr);
    command(made, "deactivate");
    EXPECT_EQ(c->controller.getResource(), nullptr);
    EXPECT_EQ(c->cameraFlags & CAMERA_FREE_FLIGHT, 0u);
    command(made, ("control " + id).c_str());
    EXPECT_EQ(c->controller.getResource(), target);

    // Hits and commands to a camera whose body is gone change nothing.
    world_game.sendTextEvent(ref(made), nullptr, 4, "circle 1", nullptr);
    // The text is a valid command, but event code 4 does not run it: x is still the 0 left by
    // "move", not 1.
    EXPECT_FLOAT_EQ(c->circleForce.x, 0.0f);
    // Destroys the body alone; the camera's record stays, so its fields can still be read below.
    phys_world->destroyBody(body(made));
    command(made, "circle 1");
    EXPECT_FLOAT_EQ(c->circleForce.x, 0.0f);
}

} // namespace

// The cursor type: its set-up, the pointer's movement, the text commands and
// the text upkeep, and its queries.
#include "resources/RenderInstanceResource.h"
#include "resources/res_pick.h"
#include "tests/world/types/CursorTest.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/world_native_types.h"

namespace {

using CursorType_ = CursorTest;

TEST_F(CursorType_, ACursorStartsAsAWhitePlusWithPickingOnAndTheSharedSpeedAndGain) {
    CursorInstance* c = record();
    EXPECT_FLOAT_EQ(cursor_look_gain, 2.0f * 3.0f);       // "camera_torque" 2
    // The setting is scaled by 200, so 0.5 gives a speed of 100, the factor in the movement sums
    // of the next test.
    EXPECT_FLOAT_EQ(cursor_pointer_speed[0], 0.5f * 200); // "mouseSensitivity" 0.5
    EXPECT_FLOAT_EQ(cursor_pointer_speed[1], 0.5f * 200);
    EXPECT_STREQ(c->text, "+");
    EXPECT_EQ(c->colour, 0xFFFFFFFFu);
    EXPECT_EQ(c->mode, 1);
    EXPECT_EQ(c->options, 3u);
    EXPECT_FLOAT_EQ(c->cameraDistance, 1.0f);
    EXPECT_EQ(data(cursor).eventMask, 16u);
    EXPECT_EQ(c->textType.id(), res_engine.idInPackage("frontend.rpk", 35));
    // Every cursor sets the speed again; the gain is the type's load.
    vm_set_float_field(configObject, "mouseSensitivity", 0.25f);
    object(typeWith(new CursorType));
    // 0.25 * 200 = 50: the speed is one pair outside the instances, and the cursor made last
    // decides it for the first one too.
    EXPECT_FLOAT_EQ(cursor_pointer_speed[0], 50.0f);
    // The row makes the type.
    GameType* made = world_native_types[21].factory("", nullptr);
    EXPECT_NE(dynamic_cast<CursorType*>(made), nullptr);
    // No type record took this type, so the test deletes it itself.
    delete made;
}

TEST_F(CursorType_, ThePointerMovesByItsAxesWithinTheScreen) {
    CursorInstance* c = record();
    // Axis 42 drives x and axis 43 drives y. The step is speed times axis times frame time: 100 *
    // 0.1 * 0.02 = 0.002 in x and -0.004 in y.
    pad->axes = {{42, 0.1f}, {43, -0.2f}};
    frame();
    EXPECT_NEAR(c->pointer.x, 100.0f * 0.1f * 0.02f, 1e-6f);
    EXPECT_NEAR(c->pointer.y, -100.0f * 0.2f * 0.02f, 1e-6f);
    // A full step would be 100 * 10 * 0.02 = 20, far past the edge, so both coordinates stop at 1
    // and -1.
    pad->axes = {{42, 10.0f}, {43, -10.0f}};
    frame();
    EXPECT_FLOAT_EQ(c->pointer.x, 1.0f);
    EXPECT_FLOAT_EQ(c->pointer.y, -1.0f);
    EXPECT_FLOAT_EQ(c->pointer.z, 0.0f);
    // The commands place it, limited the same way.
    command(cursor, "move 0.5,0.25");
    EXPECT_FLOAT_EQ(c->pointer.x, 0.5f);
    // relmove adds to the current place: 0.5 + 2 = 2.5 is cut to 1, and y keeps its 0.25.
    command(cursor, "relmove 2.0,0");
    EXPECT_FLOAT_EQ(c->pointer.x, 1.0f);
    EXPECT_FLOAT_EQ(c->pointer.y, 0.25f);
    // Command words match in either case.
    command(cursor, "MOVE -3,0");
    EXPECT_FLOAT_EQ(c->pointer.x, -1.0f);
    // The control pass moves it only while active; without a controller
    // nothing moves.
    command(cursor, "move 0,0");
    // The axis is held off centre. One active frame would move x by 0.002, so an exact 0
    // afterwards shows that the inactive cursor ignores it.
    pad->axes = {{42, 0.1f}};
    command(cursor, "deactivate");
    cursorType->control(c, 0.02f);
    frame();
    EXPECT_FLOAT_EQ(c->pointer.x, 0.0f);
    EXPECT_EQ(c->flags & CURSOR_ACTIVE, 0u);
}

TEST_F(CursorType_, TheTextFollowsThePointerAndModeMakesItAgain) {
    CursorInstance* c = record();
    c->textType.bind(boxRenderType());
    // The first two numbers land crosswise: 11 in spare[1] and 12 in spare[0].
    command(cursor, "cursor 11 12 " + std::to_string(world->id));
    EXPECT_EQ(c->spare[1].id(), 11u);
    EXPECT_EQ(c->spare[0].id(), 12u);
    command(cursor, "move 0.5,-0.5");
    frame();
    Resource* shown = c->textInstance.getResource();
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->alias, "r_text");
    EXPECT_EQ(shown->parentRecord(), world);
    RenderInstanceData* text = RenderRef::acquireData(c->textInstance);
    EXPECT_STREQ(text->text, "+");
    EXPECT_EQ(text->textColour, 0xFFFFFFFFu);
    EXPECT_EQ(text->textFlags, 2u);
    // The bone is placed at ten times the pointer: 0.5 becomes 5 and -0.5 becomes -5. Row 3 of the
    // matrix holds the translation.
    EXPECT_FLOAT_EQ(text->findBoneByName("bone00")->local.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(text->findBoneByName("bone00")->local.m[3][1], -5.0f);
    // "move" places it upright too.
    command(cursor, "move 0.25,0");
    // No frame runs between the command and these checks, so move itself writes the bone: 0.25 *
    // 10 = 2.5.
    EXPECT_FLOAT_EQ(text->findBoneByName("bone00")->local.m[3][0], 2.5f);
    EXPECT_FLOAT_EQ(text->findBoneByName("bone00")->local.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(text->findBoneByName("bone00")->local.m[1][1], 1.0f);
    command(cursor, "color 255");
    EXPECT_EQ(text->colour, 255);

    command(cursor, "mode 4 x");
    EXPECT_EQ(cursorType->getInfo(c, 42, 0), 4);
    // mode only queues the old text instance for deletion; the handle reads null once the queues
    // are flushed.
    world_game.flushQueues();
    EXPECT_EQ(c->textInstance.getResource(), nullptr);
    frame();
    // The data is fetched again because the earlier pointer belonged to the deleted instance.
    text = RenderRef::acquireData(c->textInstance);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text, "x");
    // A count of one shows that the new text replaced the old one and was not added beside it.
    EXPECT_EQ(children_named(world, "r_text"), 1);
}

TEST_F(CursorType_, QueriesAnswerThePointerModeAndWhatIsUnderIt) {
    CursorInstance* c = record();
    frameAt(-0.4f, 0.1f);
    ASSERT_EQ(c->hoverObject.getResource(), boxA);
    Vector3 out = {};
    const int vector = sys_token_of(&out, TOKEN_VECTOR);
    EXPECT_EQ(cursorType->getInfo(c, 2, vector), 1);
    EXPECT_FLOAT_EQ(out.y, 0.1f);
    EXPECT_EQ(cursorType->getInfo(c, 28, 0), 1);
    EXPECT_EQ(cursorType->getInfo(c, 8, 0), 0);
    EXPECT_EQ(cursorType->getInfo(c, 9, 0), 0);
    ResourceRef hovered;
    const int handle = sys_token_of(&hovered, TOKEN_RESOURCE);
    EXPECT_EQ(cursorType->getInfo(c, 44, handle), number(boxA->id));
    EXPECT_EQ(hovered.getResource(), boxA);
    // Code 59 returns the object's id and writes the hit point; z = 0.5 lies on the face of the
    // box turned to the camera.
    EXPECT_EQ(cursorType->getInfo(c, 59, vector), number(boxA->id));
    EXPECT_NEAR(out.z, 0.5f, 1e-4f);
    float u = -1.0f;
    float v = -1.0f;
    // The expected coordinates are worked out from the triangle and point the cursor stored, so
    // this checks that code 45 passes them on in x and y.
    res_triangle_uv(bodyA, c->hoverTriangle, c->hoverPoint, &u, &v);
    // The nines make sure that the z of 0 is written by the query and not left over.
    out.set(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(cursorType->getInfo(c, 45, vector), 1);
    EXPECT_FLOAT_EQ(out.x, u);
    EXPECT_FLOAT_EQ(out.y, v);
    EXPECT_FLOAT_EQ(out.z, 0.0f);
    EXPECT_EQ(cursorType->getInfo(c, 45, 0), 1); // no out vector
    EXPECT_EQ(cursorType->getInfo(c, 3, 0), 0);
    // Over empty space.
    frameAt(0.0f);
    // x = 0 points between the boxes at -0.75 and 0.75. The handle still held box A from before,
    // so a miss has to empty it as well as answer 0.
    EXPECT_EQ(cursorType->getInfo(c, 44, handle), 0);
    EXPECT_EQ(hovered.getResource(), nullptr);
    sys_token_drop(&out);
    sys_token_drop(&hovered);
}

} // namespace

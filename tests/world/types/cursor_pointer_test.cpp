// The cursor's pointer update over real picks: hover, click, drag and drop
// events, picking switched off, and button 2 steering the camera.
#include "platform/sys_text.h"
#include "resources/ResourceServices.h"
#include "resources/res_pick.h"
#include "tests/world/types/CursorTest.h"

#include <cmath>

namespace {

// Screen x of the boxes' front sides and of the gap between them.
constexpr float AT_A = -0.4f;
// The gap value 0 lies midway between this and AT_A, so one frameAt call can go from object to
// object, or from object to nothing.
constexpr float AT_B = 0.4f;
constexpr float AT_GAP = 0.0f;

using CursorPointer = CursorTest;

// A press sends event 1, a release 2, and a release on the object that was pressed adds 5, the
// click. Over an object each event goes first to the object, with 0 as its sender, and then to the
// listener. The listener's copy names the cursor as sender for 1 and 2, but the object itself for
// 5.
TEST_F(CursorPointer, AClickOnAnObjectReachesItAndTheCursorAndOnEmptySpaceOnlyTheCursor) {
    frameAt(AT_A);
    // The hover has to be settled before the button goes down. Clearing the log afterwards drops
    // the hover events, so the comparison sees button events alone.
    ASSERT_EQ(record()->hoverObject.getResource(), boxA);
    gui.clear();
    button(1, true);
    frame();
    button(1, false);
    frame();
    const uint32_t a = boxA->id;
    const uint32_t c = cursor->id;
    const uint32_t l = listener->id;
    const long long tokA = token(bodyA);
    const std::vector<LoggedEvent> click = {
        {a, line(1, {a, tokA}), 0}, {l, line(1, {a, tokA}), c}, {a, line(2, {a, tokA}), 0},
        {l, line(2, {a, tokA}), c}, {a, line(5, {tokA}), 0},    {l, line(5, {a}), a},
    };
    EXPECT_EQ(gui, click);
    EXPECT_EQ(record()->pressedObject[0].getResource(), nullptr);

    // Over the gap nothing is hit: object and token are 0, and no click follows the release, which
    // leaves 2 events instead of 6.
    frameAt(AT_GAP);
    gui.clear();
    button(1, true);
    frame();
    button(1, false);
    frame();
    const std::vector<LoggedEvent> empty = {{l, line(1, {0, 0}), c}, {l, line(2, {0, 0}), c}};
    EXPECT_EQ(gui, empty);
}

// A gets 1, 9, 2 and 10 wherever the drag ends, so the release and the drag's end go to the object
// that was pressed, not to the one under the pointer. The drop, 11, is the part that depends on
// what lies under the pointer at the release.
TEST_F(CursorPointer, ADragFromAToBDropsOnBAndADragToEmptySpaceDropsNothing) {
    const uint32_t a = boxA->id;
    const uint32_t b = boxB->id;
    const long long tokA = token(bodyA);
    for (bool overB : {true, false}) {
        frameAt(AT_A);
        gui.clear();
        button(1, true);
        frame();
        frameAt(overB ? AT_B : AT_GAP);
        button(1, false);
        frame();
        std::vector<LoggedEvent> toA;
        std::vector<LoggedEvent> toB;
        // The filter leaves out the hover events that the move from A causes. Whatever is not
        // addressed to A lands in toB, including the listener's copies, so a second pass below
        // picks out those for B.
        for (const LoggedEvent& e : guiOf({1, 2, 9, 10, 11})) {
            (e.to == a ? toA : toB).push_back(e);
        }
        const std::vector<LoggedEvent> dragged = {{a, line(1, {a, tokA}), 0},
                                                  {a, line(9, {tokA}), 0},
                                                  {a, line(2, {a, tokA}), 0},
                                                  {a, line(10, {tokA}), 0}};
        EXPECT_EQ(toA, dragged) << overB;
        std::vector<LoggedEvent> onB;
        for (const LoggedEvent& e : toB) {
            if (e.to == b) {
                onB.push_back(e);
            }
        }
        if (overB) {
            // The drop names the receiving body first, then the dragged object and its body.
            const std::vector<LoggedEvent> drop = {{b, line(11, {token(bodyB), a, tokA}), 0}};
            EXPECT_EQ(onB, drop);
            // The cursor hears of the drop from B.
            const LoggedEvent told = {listener->id, line(11, {b, a}), b};
            EXPECT_EQ(guiOf({11}).back(), told);
        } else {
            EXPECT_TRUE(onB.empty());
            EXPECT_TRUE(guiOf({11}).empty());
        }
    }
}

// Leaving A is reported in full, to A and then to the listener, before B's start goes out, so a
// listener that tracks one hovered object sees 16 for the old one before 15 for the new one.
TEST_F(CursorPointer, MovingFromAToBInOneFrameEndsAsHoverThenStartsBs) {
    frameAt(AT_A);
    gui.clear();
    frameAt(AT_B);
    const uint32_t c = cursor->id;
    const uint32_t l = listener->id;
    const std::vector<LoggedEvent> moved = {
        {boxA->id, line(16, {boxA->id, token(bodyA)}), 0},
        {l, line(16, {boxA->id, token(bodyA)}), c},
        {boxB->id, line(15, {boxB->id, token(bodyB)}), 0},
        {l, line(15, {boxB->id, token(bodyB)}), c},
    };
    EXPECT_EQ(gui, moved);
    EXPECT_EQ(record()->hoverBody.target(), bodyB);
    EXPECT_NEAR(record()->hoverPoint.z, 0.5f, 1e-4f); // in B's axes
}

// Picking goes off before the first frame, so the hover object stays null although the pointer
// stands on A. With both buttons down, neither events nor camera commands may appear.
TEST_F(CursorPointer, WithPickingOffThePointerAndTextMoveButNothingIsPickedOrSent) {
    command(cursor, "cursor 0 0 " + std::to_string(world->id));
    command(cursor, "disable");
    frameAt(AT_A);
    pad->axes[42] = 0.5f;
    button(1, true);
    button(2, true);
    gui.clear();
    frame();
    // The axis is set after frameAt, so a single frame of movement counts: 0.5 * 0.02 adds a
    // hundredth of the speed to -0.4.
    const float expected = AT_A + cursor_pointer_speed[0] * 0.5f * 0.02f;
    EXPECT_NEAR(record()->pointer.x, expected, 1e-5f);
    EXPECT_TRUE(gui.empty());
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(record()->hoverObject.getResource(), nullptr);
    RenderInstanceData* text = RenderRef::acquireData(record()->textInstance);
    ASSERT_NE(text, nullptr);
    // The text's bone sits at ten times the pointer's x: a pointer at -0.3 puts it at -3.
    EXPECT_NEAR(text->findBoneByName("bone00")->local.m[3][0], expected * 10.0f, 1e-4f);
}

// Button 2 over empty space sets the camera flying; over a car it makes the
// camera follow the pressed point at its distance, and a release without
// moving sends the follow again at the car's own distance.
TEST_F(CursorPointer, ButtonTwoFliesTheCameraOverEmptySpaceAndFollowsACar) {
    const std::string pad_id = std::to_string(number(controller->id));
    frameAt(AT_GAP);
    button(2, true);
    frame();
    const std::vector<std::string> fly = {"look 0", "move 0", "activate " + pad_id};
    std::vector<std::string> got;
    for (const LoggedEvent& e : commands) {
        got.push_back(e.text);
    }
    EXPECT_EQ(got, fly);
    // While the camera flies there is no follow distance, which the record holds as -1.
    EXPECT_FLOAT_EQ(record()->cameraDistance, -1.0f);
    button(2, false);
    frame();

    // The answer 51 for number 11 should give the release a distance of 50 * 0.011 = 0.55. The
    // press does not use it: its distance is measured from the camera.
    typeA->answers = {{7, 5}, {11, 51}};
    frameAt(AT_A);
    commands.clear();
    button(2, true);
    frame();
    const Vector3 point = record()->hoverPoint; // in A's axes
    Vector3 pressed;
    // The command carries the point in A's axes, but the distance has to be measured in world
    // axes. The point is therefore transformed first, then the camera's position is subtracted and
    // the length taken.
    bodyA->localToWorld(&point, pressed);
    Vector3 from = {};
    GameRef::getPos(ref(camera), from);
    pressed.addScaled(from, -1.0f);
    // In the engine's own formatting, as the camera command writes them.
    char look[128];
    char move[128];
    // Compares the commands logged since the last call and then empties the log, so it has to run
    // once after each action. The captures are by reference: point stays that of the first press,
    // and the text buffers are rewritten on each call.
    auto expect_follow = [&](float distance) {
        sys_snprintf(look, sizeof look, "look 0x%x %f,%f,%f 0,0,0 %f", boxA->id, point.x, point.y,
                     point.z, cursor_look_gain);
        sys_snprintf(move, sizeof move, "move 0x%x %f,%f,%f %f", boxA->id, point.x, point.y,
                     point.z, distance);
        const std::vector<std::string> follow = {"deactivate", "control " + pad_id, look, move};
        got.clear();
        for (const LoggedEvent& e : commands) {
            got.push_back(e.text);
        }
        EXPECT_EQ(got, follow);
        commands.clear();
    };
    expect_follow(pressed.length());
    button(2, false);
    frame();
    expect_follow(50.0f * 0.011f);

    // A small distance value gives at least 0.3.
    typeA->answers[11] = 10;
    // The release above ended the hold, so a new press is needed. Its own commands are cleared,
    // leaving those of the release: with 10, the 0.011 scale gives about 0.1, which is raised to
    // 0.3.
    button(2, true);
    frame();
    commands.clear();
    button(2, false);
    frame();
    expect_follow(0.3f);
}

TEST_F(CursorPointer, LookingAroundWhileButtonTwoIsHeldKeepsTheReleaseFromTheCamera) {
    typeA->answers = {{7, 5}, {11, 51}};
    frameAt(AT_A);
    button(2, true);
    frame();
    // The assignment replaces all steps, so 46 is listed again to keep button 2 held while the
    // others turn the view. Emptying the steps further down is what releases the button.
    pad->steps = {{46, 127}, {41, 127}, {7, 10}};
    frame();
    EXPECT_EQ(record()->moved, 1);
    commands.clear();
    gui.clear();
    pad->steps = {};
    frame();
    EXPECT_TRUE(commands.empty());
    // A release without the click.
    EXPECT_TRUE(guiOf({6}).empty());
    // The release event 4 still reaches both the object and the listener. What the movement
    // suppresses is the click, 6, and the second follow.
    EXPECT_EQ(guiOf({4}).size(), 2u);
}

// Static geometry of a car-like object: a hit with no body, its point in
// world axes.
Resource* static_owner = nullptr;
// Ignores the ray and reports one hit each time, so the pointer's position has no influence on the
// result. The owner comes from a file-level variable because a plain function pointer cannot carry
// captured state.
int static_hit(const Vector3& start, const Vector3& end, ResourceRef& root, ResourceRayHit* hit) {
    (void)start;
    (void)end;
    (void)root;
    hit->fraction = 0.5f;
    hit->point = {-0.75f, 0.0f, 0.5f};
    hit->triangle = 3;
    hit->body = nullptr;
    hit->resource = static_owner;
    return 1;
}

TEST_F(CursorPointer, ButtonTwoOnStaticGeometryOfACarTakesTheHitPointAsAWorldPoint) {
    typeA->answers = {{7, 5}, {11, 51}};
    static_owner = boxA;
    auto* const cast = res_services.rayCast;
    res_services.rayCast = static_hit;
    frameAt(AT_A);
    ASSERT_EQ(record()->hoverObject.getResource(), boxA);
    ASSERT_EQ(record()->hoverBody.target(), nullptr);
    commands.clear();
    button(2, true);
    frame();
    button(2, false);
    frame();
    res_services.rayCast = cast;
    Vector3 from = {};
    GameRef::getPos(ref(camera), from);
    // The hit point is in world axes already, so the distance needs no body transform, only the
    // subtraction of the camera's position.
    Vector3 d = {-0.75f, 0.0f, 0.5f};
    d.addScaled(from, -1.0f);
    // Both times to the point itself, with no target to follow.
    std::vector<std::string> expected;
    // The press comes first, with the measured distance, then the release with 0.55. The target is
    // 0x0 in both, since there is no body whose axes the point could follow.
    for (float distance : {d.length(), 50.0f * 0.011f}) {
        char look[128];
        char move[128];
        sys_snprintf(look, sizeof look, "look 0x0 %f,%f,%f 0,0,0 %f", -0.75f, 0.0f, 0.5f,
                     cursor_look_gain);
        sys_snprintf(move, sizeof move, "move 0x0 %f,%f,%f %f", -0.75f, 0.0f, 0.5f, distance);
        expected.insert(
            expected.end(),
            {"deactivate", "control " + std::to_string(number(controller->id)), look, move});
    }
    std::vector<std::string> got;
    for (const LoggedEvent& e : commands) {
        got.push_back(e.text);
    }
    EXPECT_EQ(got, expected);
    // The body numbers of the events are 0.
    EXPECT_EQ(guiOf({3}).front().text, line(3, {boxA->id, 0}));
}

} // namespace

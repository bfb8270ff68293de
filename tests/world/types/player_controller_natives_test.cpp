// The Controller natives and the player's script half: a ScriptedPlayer
// (tests/world/scripts) whose "ptr" holds the token of a handle to its
// player object.
#include "resources/GameInstanceData.h"
#include "script/runtime/vm_fields.h"
#include "tests/world/types/PlayerTest.h"
#include "world/world_call_method.h"

namespace {

// Collects the numbers that the script hands to its native report, which is how the tests learn
// what the Controller natives answered. A test calls a script method on the player, the script
// calls the native and reports the result, and the player's axis map is then read directly. The
// natives reach the player through a token stored in the script object, so the handle behind it
// has to stay bound while they are used.
std::vector<int> reported;

std::intptr_t report(CallInfo* info) {
    int value = 0;
    info->parseParameters(nullptr, &value);
    reported.push_back(value);
    return 0;
}

class ControllerNatives : public PlayerTest {
public:
    void SetUp() override {
        PlayerTest::SetUp();
        reported.clear();
        scripts()->addNative("LScriptedPlayer;", "report", "(I)V", report);
        me = makePlayer("0 0 1");
        controller = world_new_script_object(scripts(), "ScriptedPlayer");
        handle.bind(me);
        vm_set_int_field_at(controller, 0, sys_token_of(&handle, TOKEN_RESOURCE));
        data(me).scriptObject = controller;
    }
    void TearDown() override {
        // The player lets go of the script object first; then the token is dropped, before the
        // handle it was made for is released.
        data(me).scriptObject = nullptr;
        sys_token_drop(&handle);
        handle.release();
        PlayerTest::TearDown();
    }
    // The argument list is variable and is closed by WORLD_ARG_END, even when it is empty.
    void call(const char* method) { world_call_method(&data(me), method, WORLD_ARG_END); }
    void add(int device) {
        world_call_method(&data(me), "add", WORLD_ARG_INT, device, WORLD_ARG_END);
    }

    Resource* me = nullptr;
    Instance* controller = nullptr;
    ResourceRef handle;
};

TEST_F(ControllerNatives, UserAddAnswersTheBindingNumberZeroWhenFullAndMinusOneForNoDevice) {
    AxisMap& map = player(me)->controls;
    add(0);
    add(-1);
    // Binding numbers count from 1, so the entry at index 0 is answered as 1.
    ASSERT_EQ(reported, (std::vector<int>{1, -1}));
    EXPECT_EQ(map.bindings[0].axis, 2);
    EXPECT_EQ(map.bindings[0].control, 200);
    // Index 0 is taken by the first add, so filling starts at 1 and leaves no free entry.
    for (int i = 1; i < AxisMap::kBindings; ++i) {
        map.mapAxis(3, 0, i, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    add(0);
    EXPECT_EQ(reported.back(), 0);
}

TEST_F(ControllerNatives, SmoothAnswersOneAndResetEmptiesTheMap) {
    AxisMap& map = player(me)->controls;
    call("smooth");
    EXPECT_EQ(reported, std::vector<int>{1});
    EXPECT_EQ(map.axes[2].deadZone, 0.5f);
    EXPECT_EQ(map.axes[2].centreRate, 0.25f);
    EXPECT_EQ(map.axes[2].reverseRate, 0.75f);
    EXPECT_EQ(map.axes[2].followRate, 0.125f);
    add(0);
    call("reset");
    EXPECT_EQ(map.bindings[0].axis, 0);
    // Reset also puts the smoothing back: the dead zone returns from 0.5 to 0.1.
    EXPECT_EQ(map.axes[2].deadZone, 0.1f);
}

TEST_F(ControllerNatives, UserAddAnswersZeroOnceThePlayersObjectHasGone) {
    handle.release(); // the object's handle no longer resolves
    add(0);
    call("smooth");
    // Smooth still answers 1 without an object; only the add reports the loss, with 0.
    EXPECT_EQ(reported, (std::vector<int>{0, 1}));
}

TEST_F(ControllerNatives, DeviceAndSetcontrolReachTheScriptInsteadOfTheTables) {
    command(me, "device 0");
    command(me, "setcontrol");
    // Each command arrives as one report, and the bindings stay empty because the script adds
    // none.
    EXPECT_EQ(reported, (std::vector<int>{0, -100}));
    for (const AxisMap::Binding& b : player(me)->controls.bindings) {
        EXPECT_EQ(b.axis, 0);
    }
}

} // namespace

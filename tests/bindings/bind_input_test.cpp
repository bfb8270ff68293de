// The Input natives on the real input device set: SDL's events and virtual
// joysticks, and a game object whose getInfo 27 names its own controller.
#include "bindings/bind_input.h"

#include "platform/AxisMap.h"
#include "platform/sys_input.h"
#include "tests/bindings/ControllerType.h"
#include "tests/bindings/GameObjectsTest.h"
#include "tests/support/InputEvents.h"

#include <cmath>

namespace {

class InputNatives : public GameObjectsTest {
public:
    void SetUp() override {
        GameObjectsTest::SetUp();
        ASSERT_EQ(sys_input_init(), 0);
    }
    void TearDown() override {
        sys_input_shutdown();
        GameObjectsTest::TearDown();
    }
    Answer input(const char* method, const std::vector<Value>& arguments = {}) {
        return callOn("Inputs", method, arguments);
    }
    Value gameRefValue(Instance* object) { return objectValue(object, "LGameRef;"); }
};

class InputNativesWithPad : public InputNatives {
protected:
    VirtualPad pad{"Bindings Pad", 4, 6, 1};
};

// Device 2 is the pad after the keyboard and the mouse; a device that is
// not there has no name.
TEST_F(InputNativesWithPad, DevicesAnswerTheirNamesAxesAndTheControlBeingMoved) {
    EXPECT_STREQ(input("getDeviceName", {intValue(0)}).text, "SysKeyboard");
    EXPECT_STREQ(input("getDeviceName", {intValue(2)}).text, "Bindings Pad");
    for (int bad : {3, 16, -1}) {
        Answer answer = input("getDeviceName", {intValue(bad)});
        EXPECT_EQ(answer.object, nullptr) << bad;
    }
    sys_input_poll();
    EXPECT_EQ(input("activeAxis", {intValue(2)}).integer, -1);
    pad.setAxis(0, -32768);
    sys_input_poll();
    // Control 0 is the pad's first axis.
    const float raw = sys_input_devices.getAxis(2, 0);
    EXPECT_GE(std::fabs(raw), 0.75f);
    EXPECT_EQ(input("getAxis", {intValue(2), intValue(0)}).real, raw);
    const int moved = input("activeAxis", {intValue(2)}).integer;
    EXPECT_EQ(moved, 0);
    char name[256];
    sys_input_devices.axisName(2, moved, name, sizeof(name));
    EXPECT_STREQ(input("axisName", {intValue(2), intValue(moved)}).text, name);
    EXPECT_STRNE(name, "");
    EXPECT_STREQ(input("axisName", {intValue(9), intValue(0)}).text, "");
    EXPECT_EQ(input("activeAxis", {intValue(9)}).integer, -1);
    EXPECT_EQ(input("getAxis", {intValue(9), intValue(0)}).real, 0.0f);
}

TEST_F(InputNatives, LastKeyIsTheScanCodeAndTheCharacterOfOneBufferedPress) {
    EXPECT_EQ(input("lastKey").integer, 0);
    push_key(SDL_SCANCODE_SPACE, true, SDLK_SPACE);
    push_text(" ");
    sys_input_poll();
    EXPECT_EQ(input("lastKey").integer, 0x00200039);
    EXPECT_EQ(input("lastKey").integer, 0);
    push_key(SDL_SCANCODE_SPACE, false, SDLK_SPACE);
    sys_input_poll();
}

// mapAxis and setAxisSmooth work on the controller the object's getInfo 27
// names; an object that names none, and a null object, are left alone.
TEST_F(InputNatives, BindingsAndSmoothingGoToTheObjectsController) {
    auto* type = new ControllerType;
    Instance* player = handleObject("GameRef", gameObject(type));
    auto* silent = new ControllerType;
    silent->answers = false;
    Instance* other = handleObject("GameRef", gameObject(silent));

    for (Instance* target : {player, other, static_cast<Instance*>(nullptr)}) {
        input("mapAxis", {gameRefValue(target), intValue(5), intValue(0), intValue(0x1E),
                          floatValue(0.0f), floatValue(1.0f), floatValue(-1.0f), floatValue(1.0f)});
        input("setAxisSmooth", {gameRefValue(target), intValue(5), floatValue(0.3f),
                                floatValue(0.4f), floatValue(0.5f), floatValue(0.6f)});
    }
    const AxisMap::Binding& bound = type->controls.bindings[0];
    EXPECT_EQ(bound.axis, 5);
    EXPECT_EQ(bound.device, 0);
    EXPECT_EQ(bound.control, 0x1E);
    EXPECT_EQ(bound.outputMin, -1.0f);
    EXPECT_EQ(type->controls.bindings[1].axis, 0);
    const AxisMap::Axis& axis = type->controls.axes[5];
    EXPECT_EQ(axis.deadZone, 0.3f);
    EXPECT_EQ(axis.centreRate, 0.4f);
    EXPECT_EQ(axis.reverseRate, 0.5f);
    EXPECT_EQ(axis.followRate, 0.6f);
    EXPECT_EQ(silent->controls.bindings[0].axis, 0);
    EXPECT_EQ(silent->controls.axes[5].deadZone, 0.1f);

    // The bound key drives the axis from the next input frame.
    push_key(SDL_SCANCODE_A, true);
    sys_input_poll();
    EXPECT_GT(type->controls.getAxis(5), 0.0f);
    push_key(SDL_SCANCODE_A, false);
    sys_input_poll();
}

} // namespace

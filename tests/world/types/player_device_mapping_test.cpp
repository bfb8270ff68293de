// The default bindings of "device": the keyboard with the mouse, the named
// pads and the generic pad table, read through the real input device set
// (SDL's events and virtual joysticks).
#include "platform/sys_input.h"
#include "tests/support/InputEvents.h"
#include "tests/world/types/PlayerTest.h"

#include <cmath>
#include <memory>

namespace {

class PlayerDevices : public PlayerTest {
public:
    void TearDown() override {
        if (inputOpen) {
            sys_input_shutdown();
        }
        PlayerTest::TearDown();
    }
    void openInput() {
        ASSERT_EQ(sys_input_init(), 0);
        inputOpen = true;
    }
    // The number of bindings in use.
    static int used(const AxisMap& map) {
        int count = 0;
        for (const AxisMap::Binding& b : map.bindings) {
            count += b.axis != 0;
        }
        return count;
    }
    // One input frame, then the player's answer for axis.
    int frame(Resource* made, int axis) {
        sys_input_poll();
        return info(made, 25, axis);
    }

    bool inputOpen = false;
};

TEST_F(PlayerDevices, TheKeyboardTableBindsFortySevenControlsAndSmoothsTheThrottle) {
    openInput();
    Resource* made = makePlayer("0 0 1");
    PlayerInstance* p = player(made);
    command(made, "device 0");
    EXPECT_EQ(used(p->controls), 47);
    EXPECT_EQ(p->controls.mapAxis(63, 0, 1, 0.0f, 1.0f, 0.0f, 1.0f), 48);
    EXPECT_EQ(p->controls.axes[2].followRate, 0.2f);
    EXPECT_EQ(p->controls.axes[1].centreRate, 0.2f);
    EXPECT_EQ(p->controls.axes[45].reverseRate, 1.0f);

    // Up held: 0.2, 0.36, 0.488 of the way; released: the centre rate; Down
    // then crosses zero and stops there.
    push_key(SDL_SCANCODE_UP, true);
    EXPECT_EQ(frame(made, 2), 25);
    EXPECT_EQ(frame(made, 2), 45);
    EXPECT_EQ(frame(made, 2), 61);
    push_key(SDL_SCANCODE_UP, false);
    EXPECT_EQ(frame(made, 2), 43);
    push_key(SDL_SCANCODE_DOWN, true);
    EXPECT_EQ(frame(made, 2), 0);
    push_key(SDL_SCANCODE_DOWN, false);

    push_key(SDL_SCANCODE_B, true);
    sys_input_poll();
    EXPECT_NEAR(p->controls.getAxis(10), 0.1f, 1e-6f);
    push_key(SDL_SCANCODE_B, false);
    sys_input_poll();
    EXPECT_EQ(p->controls.getAxis(10), 0.0f);
    // The wheel's speed is clamped to 1, which maps to a tenth of the axis.
    push_mouse_wheel(100000);
    sys_input_poll();
    float wheel = p->controls.getAxis(10);
    EXPECT_NEAR(std::fabs(wheel), 0.1f, 1e-5f) << wheel;
}

TEST_F(PlayerDevices, DeviceAddsToTheMapAndAMissingDeviceChangesNothing) {
    openInput();
    Resource* made = makePlayer("0 0 1");
    PlayerInstance* p = player(made);
    p->controls.mapAxis(60, 0, 2, 0.0f, 1.0f, 0.0f, 1.0f);
    command(made, "device 15");
    EXPECT_EQ(used(p->controls), 1);
    command(made, "DEVICE 0");
    EXPECT_EQ(used(p->controls), 48);
    EXPECT_EQ(p->controls.bindings[0].axis, 60);
}

// The pads' tables by name, compared without regard to case; the fourth
// named pad and any other get the generic table.
TEST_F(PlayerDevices, EachNamedPadGetsItsTableAndOthersTheGenericOne) {
    struct Row {
        const char* name;
        int bindings;
        AxisMap::Binding first; // the table's first binding (dz stands for 0.15)
    };
    const float dz = 0.15f;
    const Row rows[] = {
        {"4 Axis 16 Button Joystick", 33, {2, 2, 0, dz, 1.0f, 0.0f, 1.0f}},
        {"InterAct SV-262 Hammerhead FX", 25, {2, 2, 2, dz, 1.0f, 0.0f, 1.0f}},
        {"microsoft sidewinder GAME PAD", 23, {2, 2, 2, 0.0f, 1.0f, 0.0f, 1.0f}},
        {"DualShock", 16, {2, 2, 2, dz, 1.0f, 0.0f, 1.0f}},
        {"Some Other Pad", 16, {2, 2, 2, dz, 1.0f, 0.0f, 1.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto pad = std::make_unique<VirtualPad>(row.name, 4, 16, 0);
        ASSERT_TRUE(pad->attached());
        openInput();
        ASSERT_STREQ(sys_input_device_name(2), row.name);
        Resource* made = makePlayer("2 0 1");
        PlayerInstance* p = player(made);
        command(made, "device 2");
        EXPECT_EQ(used(p->controls), row.bindings);
        const AxisMap::Binding& b = p->controls.bindings[0];
        EXPECT_EQ(b.axis, row.first.axis);
        EXPECT_EQ(b.device, row.first.device);
        EXPECT_EQ(b.control, row.first.control);
        EXPECT_EQ(b.inputMin, row.first.inputMin);
        EXPECT_EQ(b.outputMax, row.first.outputMax);
        for (int axis : {2, 1, 6, 4, 5, 28, 29, 48}) {
            EXPECT_EQ(p->controls.axes[axis].reverseRate, 0.25f) << axis;
        }
        sys_input_shutdown();
        inputOpen = false;
    }
}

// With "controller_deadzone" 0.15, a generic pad's stick control 2 at 0.15
// adds nothing to axis 2, at 1.0 all of it.
TEST_F(PlayerDevices, TheDeadZoneStartsTheGenericPadsStickRange) {
    VirtualPad pad("Generic Test Pad", 4, 8, 0);
    openInput();
    Resource* made = makePlayer("2 0 1");
    PlayerInstance* p = player(made);
    command(made, "device 2");
    p->controls.setAxisSmooth(2, 0.0f, 1.0f, 1.0f, 1.0f); // no smoothing
    pad.setAxis(2, static_cast<Sint16>(-0.15 * 32768));
    sys_input_poll();
    ASSERT_NEAR(sys_input_devices.getAxis(2, 2), 0.15f, 1e-3f);
    EXPECT_EQ(p->controls.getAxis(2), 0.0f);
    pad.setAxis(2, -32768);
    sys_input_poll();
    EXPECT_EQ(p->controls.getAxis(2), 1.0f);
}

} // namespace

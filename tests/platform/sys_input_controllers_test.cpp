/*
 * Exercises how game controllers enter, leave and re-enter the set of input devices, using virtual
 * pads. A pad is registered by sys_input_init if it is already attached, otherwise by a later
 * sys_input_poll, and its record lists axes, then buttons, then hats. That order gives the control
 * indexes that the value checks rely on. Fixture tests start with the input layer open; the layout
 * tests call init and shutdown themselves, because each needs its own pad in place first.
 */
#include "platform/sys_input.h"

#include "tests/platform/InputFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds one pad with 8 axes, 20 buttons and 2 hats to the shared fixture. As a member it is
// constructed before gtest calls SetUp. Keyboard and mouse hold indexes 0 and 1, so this pad is
// device 2.
class SysInputPads : public InputTest {
protected:
    VirtualPad pad{"Test Pad", 8, 20, 2};

    // Every control of the device reads 0.
    static void expect_all_zero(int device) {
        for (int control = 0; control < set().devices[device].controlCount; ++control) {
            EXPECT_EQ(value(device, control), 0.0f) << "control " << control;
        }
    }
};

// A layout and what the device set registers of it.
struct LayoutRow {
    // The first three fields describe the pad to create; the other four are what its record must
    // hold, with a hat counting as two controls.
    int axes;
    int buttons;
    int hats;
    int controls;
    int sliders;
    int hatsTaken;
    int buttonsTaken;
};

// Copies just the codes in use, so comparing the result with an expected list checks the number of
// controls as well as their order.
std::vector<int> codes_of(const InputDevice& device) {
    return std::vector<int>(device.codes, device.codes + device.controlCount);
}

} // namespace

// The expected list has 8 axis codes, 20 button codes and 4 hat codes, 32 in all. The first six
// axes use doubling codes from 2 to 64, and the last two are sliders at 128 and 129.
TEST_F(SysInputPads, APadAttachedBeforeInitIsDeviceTwo) {
    ASSERT_EQ(set().count, 3);
    const InputDevice& device = set().devices[2];
    EXPECT_STREQ(sys_input_device_name(2), "Test Pad");
    EXPECT_EQ(device.kind, INPUT_CONTROLLER);
    std::vector<int> expected = {2, 4, 8, 16, 32, 64, 128, 129};
    for (int n = 0; n < 20; ++n) {
        expected.push_back(0x1000 + n);
    }
    // The two codes of a hat stay side by side: hat 0 fills indexes 28 and 29, hat 1 fills 30 and
    // 31.
    for (int n = 0; n < 2; ++n) {
        expected.push_back(0x2000 + n);
        expected.push_back(0x3000 + n);
    }
    EXPECT_EQ(codes_of(device), expected);
    EXPECT_EQ(device.buttonCount, 20);
    EXPECT_EQ(device.sliderCount, 2);
    EXPECT_EQ(device.hatCount, 2);
    EXPECT_EQ(device.capabilities.axes, 8u);
    EXPECT_EQ(device.capabilities.buttons, 20u);
    EXPECT_EQ(device.capabilities.povs, 2u);
    EXPECT_EQ(name(2, 0), "X Axis");
    EXPECT_EQ(name(2, 8), "Button 0");
    // Index 28 is 8 axes plus 20 buttons. Both directions of a hat share one name, and index 32,
    // one past the end, gives an empty name.
    EXPECT_EQ(name(2, 28), "Hat 0");
    EXPECT_EQ(name(2, 29), "Hat 0");
    EXPECT_EQ(name(2, 32), "");
}

// Slots are handed out in order until 64 are used. With 8 axes and 70 buttons, 56 buttons fill the
// record and the hat gets nothing. With 62 buttons and 2 hats, the first hat takes the last two
// slots.
TEST(SysInputPadLayout, ControlsAreAxesThenButtonsThenHatsWithinTheirLimits) {
    const LayoutRow rows[] = {
        {6, 0, 0, 6, 0, 0, 0},    {9, 0, 0, 8, 2, 0, 0}, // a third slider is skipped
        {0, 0, 5, 8, 0, 4, 0},                           // and a fifth hat
        {8, 70, 1, 64, 2, 0, 56},                        // at most 64 controls
        {0, 63, 1, 63, 0, 0, 63},                        // a hat needs two slots
        {0, 62, 2, 64, 0, 1, 62}, {2, 3, 0, 5, 0, 0, 3},
    };
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.axes << " axes, " << row.buttons << " buttons, "
                                        << row.hats << " hats");
        // The pad must exist before init for it to be registered without a poll. It is destroyed
        // at the end of the iteration, after shutdown, so the next row again finds its own pad at
        // index 2.
        VirtualPad pad("Layout Pad", row.axes, row.buttons, row.hats);
        ASSERT_EQ(sys_input_init(), 0);
        ASSERT_EQ(sys_input_devices.count, 3);
        const InputDevice& device = sys_input_devices.devices[2];
        EXPECT_EQ(device.controlCount, row.controls);
        EXPECT_EQ(device.sliderCount, row.sliders);
        EXPECT_EQ(device.hatCount, row.hatsTaken);
        EXPECT_EQ(device.buttonCount, row.buttonsTaken);
        // Axes, buttons and hats in that order, each numbered from 0.
        std::vector<int> expected;
        for (int i = 0; i < row.axes && i < 6; ++i) {
            expected.push_back(2 << i);
        }
        // Counts by the expected sliders, not by the axes above six: 9 axes would otherwise ask
        // for a third code, 130, which the record never gets.
        for (int i = 0; i < row.sliders; ++i) {
            expected.push_back(128 + i);
        }
        for (int i = 0; i < row.buttonsTaken; ++i) {
            expected.push_back(0x1000 + i);
        }
        for (int i = 0; i < row.hatsTaken; ++i) {
            expected.push_back(0x2000 + i);
            expected.push_back(0x3000 + i);
        }
        EXPECT_EQ(codes_of(device), expected);
        sys_input_shutdown();
    }
}

// The device name given is 81 characters long, and its first 63 are kept.
TEST(SysInputPadLayout, NamesAreCutToFitTheirRecords) {
    const std::string longName(80, 'n');
    VirtualPad pad((longName + "!").c_str(), 1, 1, 0);
    ASSERT_EQ(sys_input_init(), 0);
    ASSERT_EQ(sys_input_devices.count, 3);
    EXPECT_EQ(std::string(sys_input_device_name(2)), longName.substr(0, 63));
    sys_input_shutdown();
}

// Attaching alone changes nothing: the count stays 3 until a poll notices the new pad.
TEST_F(SysInputPads, APadAttachedLaterBecomesTheNextDeviceAtTheNextPoll) {
    VirtualPad later("Later Pad", 2, 4, 0);
    EXPECT_EQ(set().count, 3);
    sys_input_poll();
    ASSERT_EQ(set().count, 4);
    EXPECT_STREQ(sys_input_device_name(3), "Later Pad");
    later.setButton(3, true);
    sys_input_poll();
    // Button 3 follows this pad's 2 axes, so it is control 5.
    EXPECT_EQ(value(3, 5), 1.0f);
    EXPECT_EQ(set().devices[2].kind, INPUT_CONTROLLER); // nothing else moved
    EXPECT_STREQ(sys_input_device_name(2), "Test Pad");
}

TEST_F(SysInputPads, AnUnpluggedPadKeepsItsIndexReads0AndTakesItsRecordBack) {
    pad.setAxis(0, -32768); // reads 1.0
    pad.setAxis(7, -32768);
    pad.setHat(0, SDL_HAT_UP);
    pad.setButton(19, true);
    sys_input_poll();
    ASSERT_EQ(value(2, 0), 1.0f);
    ASSERT_EQ(value(2, 7), 1.0f);
    // Button 19 comes after 8 axes, hence control 27.
    ASSERT_EQ(value(2, 27), 1.0f);

    pad.detach();
    // Two polls, so that the values are zero both when the loss is noticed and on the frame after
    // it.
    for (int frame = 0; frame < 2; ++frame) {
        sys_input_poll();
        ASSERT_EQ(set().count, 3);
        EXPECT_STREQ(sys_input_device_name(2), "Test Pad");
        expect_all_zero(2);
    }
    // Another pad meanwhile takes a new index.
    VirtualPad other("Other Pad", 2, 2, 0);
    sys_input_poll();
    ASSERT_EQ(set().count, 4);
    EXPECT_STREQ(sys_input_device_name(3), "Other Pad");
    expect_all_zero(2);

    pad.attach();
    pad.setButton(19, true);
    sys_input_poll();
    sys_input_poll();
    ASSERT_EQ(set().count, 4);
    EXPECT_STREQ(sys_input_device_name(2), "Test Pad");
    // Still 32: coming back must not append the pad's controls to those already in the record.
    EXPECT_EQ(set().devices[2].controlCount, 32);
    EXPECT_EQ(value(2, 27), 1.0f);
    EXPECT_STREQ(sys_input_device_name(3), "Other Pad");
}

// A returning pad is matched by its name. "Test Pad" is the start of "Test Pad 2", so a comparison
// of the shorter length alone would wrongly hand over the record.
TEST_F(SysInputPads, APadOfAnotherNameDoesNotTakeAnUnpluggedRecord) {
    pad.detach();
    sys_input_poll();
    VirtualPad stranger("Test Pad 2", 8, 20, 2);
    sys_input_poll();
    ASSERT_EQ(set().count, 4);
    EXPECT_STREQ(sys_input_device_name(2), "Test Pad");
    EXPECT_STREQ(sys_input_device_name(3), "Test Pad 2");
}

// Keyboard, mouse and the fixture's pad take three places, which leaves thirteen. "Pad 0" to "Pad
// 12" fill indexes 3 to 15 and "Pad 13" is left out.
TEST_F(SysInputPads, TheSetHoldsSixteenDevicesAtMost) {
    std::vector<std::unique_ptr<VirtualPad>> pads;
    for (int i = 0; i < 14; ++i) {
        pads.push_back(std::make_unique<VirtualPad>(("Pad " + std::to_string(i)).c_str(), 1, 1, 0));
    }
    sys_input_poll();
    ASSERT_EQ(set().count, 16);
    EXPECT_STREQ(sys_input_device_name(15), "Pad 12");
    EXPECT_EQ(sys_input_device_name(16), nullptr);
    // An unplugged record still takes its own pad back.
    pad.detach();
    sys_input_poll();
    pad.attach();
    pad.setButton(0, true);
    sys_input_poll();
    sys_input_poll();
    EXPECT_EQ(set().count, 16);
    EXPECT_EQ(value(2, 8), 1.0f);
}

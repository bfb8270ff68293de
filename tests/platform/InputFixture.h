#pragma once

#include "platform/sys_input.h"
#include "tests/support/InputEvents.h"

#include <gtest/gtest.h>
#include <string>

// A test of the input device set: the set is opened for the test (after the
// pads its constructor attaches) and shut at its end.
class InputTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sys_input_init(), 0); }
    void TearDown() override { sys_input_shutdown(); }

    static InputDeviceSet& set() { return sys_input_devices; }
    static float value(int device, int control) { return set().getAxis(device, control); }
    static std::string name(int device, int control) {
        char text[32] = "unchanged";
        set().axisName(device, control, text, sizeof(text));
        return text;
    }
};

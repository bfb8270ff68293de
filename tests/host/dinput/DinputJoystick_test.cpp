/*
 * Runs the DirectInput joystick device against virtual pads whose axes, buttons and hats the tests
 * set themselves. A test attaches a pad, opens the first one that enumeration reports, and
 * compares the device's objects, state or error codes with what the pad was given. Pad changes
 * reach the reported state only through a poll. The virtual pad is declared before the opened
 * device, so that it is there to be enumerated and outlives the device.
 */
#include "host/dinput/DinputJoystick.h"

#include "host/dinput/DirectInput8.h"
#include "tests/support/InputEvents.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The first attached pad of the DirectInput object, made and acquired.
DirectInputDevice8* open_first_pad(DirectInput8* input) {
    DinputDeviceInstance found{};
    input->enumDevices(
        DI8DEVCLASS_GAMECTRL,
        [](const DinputDeviceInstance* device, void* context) {
            *static_cast<DinputDeviceInstance*>(context) = *device;
            return DIENUM_STOP;
        },
        &found, DIEDFL_ATTACHEDONLY);
    DirectInputDevice8* pad = nullptr;
    EXPECT_EQ(input->createDevice(found.instance, &pad), DI_OK);
    if (pad != nullptr) {
        // The data format must come before acquire, which refuses a device without one.
        EXPECT_EQ(pad->setDataFormat(DINPUT_FORMAT_JOYSTICK2), DI_OK);
        EXPECT_EQ(pad->setCooperativeLevel(0, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        EXPECT_EQ(pad->acquire(), DI_OK);
    }
    return pad;
}

// A DirectInput object and its device of the first attached pad, acquired;
// both are released with it.
struct OpenPad {
    OpenPad() {
        EXPECT_EQ(dinput_create8(DIRECTINPUT_VERSION, &input), DI_OK);
        if (input != nullptr) {
            device = open_first_pad(input);
        }
    }
    ~OpenPad() {
        // The device goes before the object that made it. Either pointer may still be null after a
        // failed start.
        if (device != nullptr) {
            device->release();
        }
        if (input != nullptr) {
            input->release();
        }
    }
    DirectInput8* input = nullptr;
    DirectInputDevice8* device = nullptr;
};

TEST(DinputJoystick, HatBitsBecomeAnglesClockwiseFromForward) {
    struct Row {
        unsigned bits;
        std::uint32_t angle;
    };
    // Angles are in hundredths of a degree, so one step of 45 degrees is 4500. Diagonals are two
    // neighbouring bits set together.
    const Row rows[] = {
        {SDL_HAT_CENTERED, DINPUT_HAT_CENTRED},
        {SDL_HAT_UP, 0},
        {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000},
        {SDL_HAT_RIGHTDOWN, 13500},
        {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500},
        {SDL_HAT_LEFT, 27000},
        {SDL_HAT_LEFTUP, 31500},
        {SDL_HAT_UP | SDL_HAT_DOWN, DINPUT_HAT_CENTRED}, // names no direction
        {SDL_HAT_LEFT | SDL_HAT_RIGHT | SDL_HAT_UP, DINPUT_HAT_CENTRED},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(dinput_hat_angle(row.bits), row.angle) << row.bits;
    }
}

TEST(DinputJoystick, ObjectsAreAxesThenButtonsThenHats) {
    // Nine axes and five hats are each one more than the joystick format has room for, two buttons
    // are well within it.
    VirtualPad virtualPad("Layout Pad", 9, 2, 5);
    OpenPad open;
    DirectInputDevice8* pad = open.device;
    ASSERT_NE(pad, nullptr);
    struct Row {
        DinputObjectKind kind;
        std::uint32_t offset;
        const char* name;
    };
    // Byte offset of an array element within the state structure. Axes, sliders and hats take four
    // bytes each, buttons one.
    auto at = [](std::size_t base, std::size_t index, std::size_t width) {
        return static_cast<std::uint32_t>(base + index * width);
    };
    const std::size_t axes = offsetof(DinputJoyState, axes);
    const std::size_t sliders = offsetof(DinputJoyState, sliders);
    const std::size_t hats = offsetof(DinputJoyState, hats);
    const std::size_t buttons = offsetof(DinputJoyState, buttons);
    // The first six axes fill the axes array and the next two the sliders. The ninth axis and the
    // fifth hat are still listed, but without an offset, because no field of the state can carry
    // them.
    const Row expected[] = {
        {DINPUT_OBJECT_X_AXIS, at(axes, 0, 4), "X Axis"},
        {DINPUT_OBJECT_Y_AXIS, at(axes, 1, 4), "Y Axis"},
        {DINPUT_OBJECT_Z_AXIS, at(axes, 2, 4), "Z Axis"},
        {DINPUT_OBJECT_RX_AXIS, at(axes, 3, 4), "X Rotation"},
        {DINPUT_OBJECT_RY_AXIS, at(axes, 4, 4), "Y Rotation"},
        {DINPUT_OBJECT_RZ_AXIS, at(axes, 5, 4), "Z Rotation"},
        {DINPUT_OBJECT_SLIDER, at(sliders, 0, 4), "Slider"},
        {DINPUT_OBJECT_SLIDER, at(sliders, 1, 4), "Slider"},
        {DINPUT_OBJECT_SLIDER, DINPUT_NO_OFFSET, "Slider"}, // no room in the format
        {DINPUT_OBJECT_BUTTON, at(buttons, 0, 1), "Button 0"},
        {DINPUT_OBJECT_BUTTON, at(buttons, 1, 1), "Button 1"},
        {DINPUT_OBJECT_POV, at(hats, 0, 4), "Hat 0"},
        {DINPUT_OBJECT_POV, at(hats, 1, 4), "Hat 1"},
        {DINPUT_OBJECT_POV, at(hats, 2, 4), "Hat 2"},
        {DINPUT_OBJECT_POV, at(hats, 3, 4), "Hat 3"},
        {DINPUT_OBJECT_POV, DINPUT_NO_OFFSET, "Hat 4"},
    };
    std::vector<DinputObjectInstance> objects;
    auto collect = [](const DinputObjectInstance* object, void* context) {
        static_cast<std::vector<DinputObjectInstance>*>(context)->push_back(*object);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(pad->enumObjects(collect, &objects, DIDFT_ALL), DI_OK);
    // Fatal, because the loop and the index 10 below rely on all sixteen objects being there.
    ASSERT_EQ(objects.size(), std::size(expected));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i].kind, expected[i].kind) << i;
        EXPECT_EQ(objects[i].offset, expected[i].offset) << i;
        EXPECT_EQ(std::string(objects[i].name), expected[i].name) << i;
    }
    // Object 10 is the second button, after nine axes and one button. Its type carries 1, so
    // instances are numbered within their kind and not over the whole list.
    EXPECT_EQ(dinput_object_instance(objects[10].type), 1u);
    // The callback only appends, so the first listing has to be removed before the filtered one.
    objects.clear();
    ASSERT_EQ(pad->enumObjects(collect, &objects, DIDFT_BUTTON), DI_OK);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].kind, DINPUT_OBJECT_BUTTON);
}

TEST(DinputJoystick, StateChangesWhenPolled) {
    VirtualPad virtualPad("State Pad", 7, 3, 1);
    OpenPad open;
    DirectInputDevice8* pad = open.device;
    ASSERT_NE(pad, nullptr);
    DinputJoyState state;
    ASSERT_EQ(pad->getDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.axes[0], 32768); // neutral until the first poll
    EXPECT_EQ(state.hats[0], DINPUT_HAT_CENTRED);
    // Raw values are signed and reported ones are shifted by 32768: -32768 becomes 0, 32767
    // becomes 65535 and 100 becomes 32868. Axis 6 is the seventh and arrives in the first slider.
    virtualPad.setAxis(0, -32768);
    virtualPad.setAxis(5, 32767);
    virtualPad.setAxis(6, 100);
    virtualPad.setButton(2, true);
    virtualPad.setHat(0, SDL_HAT_LEFT);
    // Reading the state does not refresh it, so the old neutral value is still expected here.
    ASSERT_EQ(pad->getDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.axes[0], 32768);
    ASSERT_EQ(pad->poll(), DI_OK);
    ASSERT_EQ(pad->getDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.axes[0], 0);
    EXPECT_EQ(state.axes[5], 65535);
    EXPECT_EQ(state.sliders[0], 32868);
    EXPECT_EQ(state.sliders[1], 32768); // the pad has one slider only
    EXPECT_EQ(state.buttons[2], 0x80);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.hats[0], 27000u);
    EXPECT_EQ(state.hats[1], DINPUT_HAT_CENTRED);
    DinputCaps caps{};
    // The caller states the structure's size beforehand. A size of zero is refused.
    caps.size = sizeof(caps);
    ASSERT_EQ(pad->getCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.axes, 7u);
    EXPECT_EQ(caps.buttons, 3u);
    EXPECT_EQ(caps.povs, 1u);
}

TEST(DinputJoystick, AnUnpluggedPadIsLostAndCannotBeAcquired) {
    VirtualPad virtualPad("Gone Pad", 2, 1, 0);
    OpenPad open;
    DirectInputDevice8* pad = open.device;
    ASSERT_NE(pad, nullptr);
    DinputDeviceInstance info;
    // Taken while the pad is attached: the instance is needed to ask for its status after it has
    // gone.
    ASSERT_EQ(pad->getDeviceInfo(&info), DI_OK);
    EXPECT_EQ(std::string(info.instanceName), "Gone Pad");
    EXPECT_EQ(open.input->getDeviceStatus(info.instance), DI_OK);
    ASSERT_EQ(pad->poll(), DI_OK);
    virtualPad.detach();
    // Losing the pad shows first as lost input. Acquiring again then names the cause, and the
    // failed attempt leaves the device in its lost state.
    EXPECT_EQ(pad->poll(), DIERR_INPUTLOST);
    EXPECT_EQ(pad->acquire(), DIERR_UNPLUGGED);
    EXPECT_EQ(pad->poll(), DIERR_INPUTLOST);
    EXPECT_EQ(open.input->getDeviceStatus(info.instance), DI_NOTATTACHED);
    DinputCaps caps{};
    caps.size = sizeof(caps);
    // Capabilities can still be read without the pad, only the attached flag is gone.
    ASSERT_EQ(pad->getCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.flags & DIDC_ATTACHED, 0u);
    // Attached again it is a new attachment: the old device stays unplugged.
    virtualPad.attach();
    EXPECT_EQ(pad->acquire(), DIERR_UNPLUGGED);
    EXPECT_EQ(open.input->getDeviceStatus(info.instance), DI_NOTATTACHED);
}

} // namespace

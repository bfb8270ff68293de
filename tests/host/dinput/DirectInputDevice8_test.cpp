/*
 * Drives the system keyboard and mouse devices with synthetic events and checks set-up rules,
 * focus, buffered data and relative motion. The fixture creates one DirectInput object per test
 * and keeps every device made, so that tear-down can release them before it. Key and mouse events
 * are picked up by the device calls themselves, while a change of focus has to be pumped through
 * the message loop first. What a device reports depends on whether it was acquired when the event
 * was taken.
 */
#include "host/dinput/DirectInputDevice8.h"

#include "host/dinput/DirectInput8.h"
#include "host/win32/win32_message_pump.h"
#include "tests/support/InputEvents.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class DirectInputDevice8Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(dinput_create8(DIRECTINPUT_VERSION, &input), DI_OK); }
    void TearDown() override {
        for (DirectInputDevice8* device : made) {
            device->release();
        }
        input->release();
    }

    // A device of the system keyboard or mouse with its own format set.
    DirectInputDevice8* device(const DinputGuid& guid, DinputDataFormat format,
                               std::uint32_t cooperation) {
        DirectInputDevice8* device = nullptr;
        EXPECT_EQ(input->createDevice(guid, &device), DI_OK);
        made.push_back(device);
        EXPECT_EQ(device->setDataFormat(format), DI_OK);
        EXPECT_EQ(device->setCooperativeLevel(0, cooperation), DI_OK);
        return device;
    }

    DirectInput8* input = nullptr;
    std::vector<DirectInputDevice8*> made;
};

// Dispatches every waiting message: window events reach the input layer only
// through the message pump.
void pump() {
    Win32Message message;
    while (win32_peek_message(&message) != 0) {
        win32_dispatch_message(&message);
    }
}

// A valid level names one access mode and one focus mode. These two differ only in whether the
// device needs the program to have the focus.
constexpr std::uint32_t kForeground = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
constexpr std::uint32_t kBackground = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;

TEST_F(DirectInputDevice8Test, SetUpIsCheckedBeforeAcquiring) {
    DirectInputDevice8* keyboard = nullptr;
    ASSERT_EQ(input->createDevice(DINPUT_GUID_SYS_KEYBOARD, &keyboard), DI_OK);
    made.push_back(keyboard);
    EXPECT_EQ(keyboard->acquire(), DIERR_INVALIDPARAM); // no data format yet
    EXPECT_EQ(keyboard->setDataFormat(DINPUT_FORMAT_MOUSE), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->setDataFormat(DINPUT_FORMAT_KEYBOARD), DI_OK);
    // Each entry lacks one of the two choices or makes one of them twice.
    const std::uint32_t refused[] = {
        0,
        DISCL_FOREGROUND,
        DISCL_NONEXCLUSIVE,
        DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND,
        DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND,
    };
    for (std::uint32_t flags : refused) {
        EXPECT_EQ(keyboard->setCooperativeLevel(0, flags), DIERR_INVALIDPARAM) << flags;
    }
    // No cooperative level has been accepted up to here, so the data format alone is enough to
    // acquire.
    EXPECT_EQ(keyboard->acquire(), DI_OK);
    EXPECT_EQ(keyboard->acquire(), DI_NOEFFECT);
    std::uint8_t keys[256];
    // The size must fit the format, one byte for each of 256 keys. A buffer one byte short is
    // refused and not partly filled.
    EXPECT_EQ(keyboard->getDeviceState(255, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->getDeviceState(256, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->getDeviceState(256, keys), DI_OK);
    DinputCaps caps{};
    EXPECT_EQ(keyboard->getCapabilities(&caps), DIERR_INVALIDPARAM); // size not set
    caps.size = sizeof(caps);
    EXPECT_EQ(keyboard->getCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.type, DI8DEVTYPE_KEYBOARD);
    EXPECT_EQ(caps.flags & DIDC_ATTACHED, DIDC_ATTACHED);
    EXPECT_EQ(keyboard->unacquire(), DI_OK);
    EXPECT_EQ(keyboard->getDeviceState(256, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->unacquire(), DI_NOEFFECT);
}

TEST_F(DirectInputDevice8Test, ForegroundDevicesFollowTheProgramsFocus) {
    // Two devices on the same keyboard get the same events, so any difference below comes from the
    // focus mode alone.
    DirectInputDevice8* front =
        device(DINPUT_GUID_SYS_KEYBOARD, DINPUT_FORMAT_KEYBOARD, kForeground);
    DirectInputDevice8* back =
        device(DINPUT_GUID_SYS_KEYBOARD, DINPUT_FORMAT_KEYBOARD, kBackground);
    ASSERT_EQ(front->acquire(), DI_OK);
    ASSERT_EQ(back->acquire(), DI_OK);
    push_key(SDL_SCANCODE_A, true);
    push_focus(false);
    pump();
    std::uint8_t keys[256];
    // Losing the focus takes the acquisition away from the foreground device, and it cannot be had
    // back until the focus returns.
    EXPECT_EQ(front->getDeviceState(256, keys), DIERR_INPUTLOST);
    EXPECT_EQ(front->acquire(), DIERR_OTHERAPPHASPRIO);
    ASSERT_EQ(back->getDeviceState(256, keys), DI_OK);
    // The state is indexed by DirectInput key codes and not by SDL scancodes: A is at 0x1E. The
    // high bit 0x80 marks a key that is down.
    EXPECT_EQ(keys[0x1E], 0x80);
    push_focus(true);
    pump();
    // The focus alone does not restore the device, the program has to acquire it again.
    ASSERT_EQ(front->acquire(), DI_OK);
    ASSERT_EQ(front->getDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[0x1E], 0x80); // still held: the keys are the events', whatever the focus
}

TEST_F(DirectInputDevice8Test, KeyboardBufferDropsWhatFindsItFullAndSaysSo) {
    DirectInputDevice8* keyboard =
        device(DINPUT_GUID_SYS_KEYBOARD, DINPUT_FORMAT_KEYBOARD, kForeground);
    DinputDeviceData items[4];
    // On input the room in items, on output the number delivered, so it is set to 4 again before
    // later reads.
    std::uint32_t count = 4;
    ASSERT_EQ(keyboard->acquire(), DI_OK);
    // A device starts without a buffer and has no event data to give until a size is set.
    EXPECT_EQ(keyboard->getDeviceData(sizeof(items[0]), items, &count), DIERR_NOTBUFFERED);
    // Room for two events: A going down and A going up fill it, and B is the one dropped.
    ASSERT_EQ(keyboard->setBufferSize(2), DI_OK);
    push_key(SDL_SCANCODE_A, true);
    push_key(SDL_SCANCODE_A, true, SDLK_a, 0, true); // auto-repeat: no event
    push_key(SDL_SCANCODE_A, false);
    push_key(SDL_SCANCODE_B, true);       // finds the buffer full
    push_key(SDL_SCANCODE_UNKNOWN, true); // no code: no event
    count = 4;
    // The refused call takes nothing out, as the next one still finds both events.
    EXPECT_EQ(keyboard->getDeviceData(sizeof(items[0]) - 1, items, &count), DIERR_INVALIDPARAM);
    // Overflow is a success code: the two oldest events are delivered along with it. Reading
    // clears the condition, so the next read returns plain DI_OK with a count of 0.
    ASSERT_EQ(keyboard->getDeviceData(sizeof(items[0]), items, &count), DI_BUFFEROVERFLOW);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(items[0].offset, 0x1Eu);
    EXPECT_EQ(items[0].data, 0x80u);
    EXPECT_EQ(items[1].offset, 0x1Eu);
    EXPECT_EQ(items[1].data, 0u);
    // Sequence numbers rise with each event, which gives the order even when two share a time.
    EXPECT_LT(items[0].sequence, items[1].sequence);
    count = 4;
    EXPECT_EQ(keyboard->getDeviceData(sizeof(items[0]), items, &count), DI_OK);
    EXPECT_EQ(count, 0u);
    // Buffered events go with the acquisition.
    push_key(SDL_SCANCODE_C, true);
    // C was pressed while the device was acquired but not read, and the new acquisition starts
    // with an empty buffer.
    keyboard->unacquire();
    keyboard->acquire();
    count = 4;
    EXPECT_EQ(keyboard->getDeviceData(sizeof(items[0]), items, &count), DI_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(DirectInputDevice8Test, MouseSumsTheMotionSinceItsLastRead) {
    DirectInputDevice8* mouse = device(DINPUT_GUID_SYS_MOUSE, DINPUT_FORMAT_MOUSE, kForeground);
    push_mouse_motion(5, 5); // not acquired yet: lost
    ASSERT_EQ(mouse->acquire(), DI_OK);
    push_mouse_motion(3, -4);
    push_mouse_motion(2, 1);
    push_mouse_wheel(-1);
    push_mouse_button(SDL_BUTTON_MIDDLE, true);
    DinputMouseState state;
    ASSERT_EQ(mouse->getDeviceState(sizeof(state), &state), DI_OK);
    // The sums are 3 + 2 = 5 and -4 + 1 = -3. One wheel notch counts as 120, negative towards the
    // user.
    EXPECT_EQ(state.x, 5);
    EXPECT_EQ(state.y, -3);
    EXPECT_EQ(state.z, -120);
    EXPECT_EQ(state.buttons[2], 0x80);
    // Two such motions exceed 32 bits in both directions. The sums must stop at the limits, since
    // wrapping would turn a far move right into a small move left.
    push_mouse_motion(2147483647, -2147483647);
    push_mouse_motion(2147483647, -2147483647);
    ASSERT_EQ(mouse->getDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.x, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written directly.
    EXPECT_EQ(state.y, -2147483647 - 1);
    // Reading resets the motion to zero but not the buttons, which report what is held at the
    // moment and not what changed.
    ASSERT_EQ(mouse->getDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.buttons[2], 0x80);
}

} // namespace

/*
 * Checks the input layer as a whole: opening and closing it, the order of its events, the keyboard
 * buffer, focus and the running mouse position. Events can arrive by two routes: sys_pump_messages
 * copies them for the input layer while passing them to the window, and sys_input_poll takes those
 * still in SDL's queue. Which of the two is called first is thus part of what a test sets up.
 * Values describe the state after the latest poll, and lastKey() empties the buffer entry by
 * entry.
 */
#include "platform/sys_input.h"

#include "host/dinput/dinput_event_queue.h"
#include "host/win32/win32_message_pump.h"
#include "platform/sys_message_pump.h"
#include "tests/platform/InputFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using SysInput = InputTest;

class SysInputWithPad : public InputTest {
protected:
    VirtualPad pad{"Test Pad", 8, 20, 2};
};

// The window handler is a plain function with no object to write to, so the messages are collected
// here. The test that uses the list clears it first.
std::vector<unsigned> window_messages;

std::intptr_t record_message(unsigned message, std::uintptr_t, std::intptr_t) {
    window_messages.push_back(message);
    return 0;
}

} // namespace

TEST_F(SysInput, InitOpensTheKeyboardAndTheMouse) {
    ASSERT_EQ(set().count, 2);
    const InputDevice& keyboard = set().devices[0];
    EXPECT_STREQ(sys_input_device_name(0), "SysKeyboard");
    EXPECT_EQ(keyboard.kind, INPUT_KEYBOARD);
    EXPECT_EQ(keyboard.controlCount, 256);
    const InputDevice& mouse = set().devices[1];
    EXPECT_STREQ(sys_input_device_name(1), "SysMouse");
    EXPECT_EQ(mouse.kind, INPUT_MOUSE);
    struct Control {
        const char* name;
        int code;
    };
    // Indexes 0 to 2 are the speeds, 3 to 6 the buttons and 7 to 9 the positions. Speeds and
    // positions share their names; the codes tell them apart, as 0x8002 is the position code 2
    // with 0x8000 added.
    const Control controls[] = {
        {"Mouse X", 0x8002},    {"Mouse Y", 0x8004},    {"Mouse Z", 0x8008},
        {"M.Button 1", 0x1000}, {"M.Button 2", 0x1001}, {"M.Button 3", 0x1002},
        {"M.Button 4", 0x1003}, {"Mouse X", 2},         {"Mouse Y", 4},
        {"Mouse Z", 8},
    };
    ASSERT_EQ(mouse.controlCount, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(name(1, i), controls[i].name) << i;
        EXPECT_EQ(mouse.codes[i], controls[i].code) << i;
    }
    EXPECT_EQ(sys_input_device_name(2), nullptr);
    EXPECT_EQ(sys_input_device_name(-1), nullptr);
    EXPECT_FLOAT_EQ(set().sensitivity, 0.5f);
    // Init leaves the frame counter at 0 and each poll adds one.
    EXPECT_EQ(sys_input_frame, 0u);
    sys_input_poll();
    EXPECT_EQ(sys_input_frame, 1u);
    sys_input_poll();
    sys_input_poll();
    EXPECT_EQ(sys_input_frame, 3u);
}

// Space is held down when the layer closes, so this also shows that key state does not survive
// into the next init.
TEST_F(SysInputWithPad, ShutdownLeavesNoDeviceAndInitStartsAfresh) {
    push_key(SDL_SCANCODE_SPACE, true);
    sys_input_poll();
    sys_input_poll();
    ASSERT_EQ(set().count, 3);
    ASSERT_EQ(value(0, 57), 1.0f);
    sys_input_shutdown();
    EXPECT_EQ(set().count, 0);
    EXPECT_EQ(set().input, nullptr);
    EXPECT_EQ(sys_input_device_name(0), nullptr);
    EXPECT_EQ(value(0, 57), 0.0f);
    sys_input_poll(); // nothing to read
    // Nothing is kept for a closed input layer.
    push_key(SDL_SCANCODE_A, true);
    // With the layer closed, the pump must not keep A's press for it; otherwise A would read as
    // down after the next init.
    EXPECT_EQ(sys_pump_messages(), 0);
    EXPECT_EQ(dinput_event_queue_size(), 0);

    ASSERT_EQ(sys_input_init(), 0);
    EXPECT_EQ(sys_input_frame, 0u);
    ASSERT_EQ(set().count, 3);
    EXPECT_STREQ(sys_input_device_name(2), "Test Pad");
    sys_input_poll();
    EXPECT_EQ(value(0, 57), 0.0f); // the keys start released
    EXPECT_EQ(value(0, 30), 0.0f);
}

// A's press and text go through the pump, while its release and B's press stay in SDL's queue. The
// poll has to take the copied events first: with the release handled before the press, A would
// stay down.
TEST_F(SysInput, EventsOfThePumpAndOfSdlsQueueArriveInTheirOrder) {
    window_messages.clear();
    win32_set_window_handler(record_message);
    push_key(SDL_SCANCODE_A, true);
    push_text("a");
    ASSERT_EQ(sys_pump_messages(), 0); // copies them for the input layer
    push_key(SDL_SCANCODE_A, false);
    push_key(SDL_SCANCODE_B, true);
    // A window event in the middle of the input events, to show that the poll leaves alone what is
    // not its own.
    SDL_Event size;
    SDL_zero(size);
    size.type = SDL_WINDOWEVENT;
    size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&size);
    sys_input_poll();
    EXPECT_EQ(value(0, 30), 0.0f); // pressed and released between two polls
    EXPECT_EQ(value(0, 48), 1.0f);
    EXPECT_EQ(set().lastKey(), 30 | 'a' << 16);
    EXPECT_EQ(set().lastKey(), 0); // A's release
    EXPECT_EQ(set().lastKey(), 48);
    EXPECT_EQ(set().lastKey(), 0);
    // The poll took the input events out of SDL's queue; the window event stays.
    ASSERT_EQ(sys_pump_messages(), 0);
    // The first pump delivered the key and character messages, the second the size. A's release
    // and B's press are absent because the poll had already removed them.
    EXPECT_EQ(window_messages,
              (std::vector<unsigned>{WIN32_WM_KEYDOWN, WIN32_WM_CHAR, WIN32_WM_SIZE}));
    // Takes the handler out again, so that tests run later in this process do not add to the list.
    win32_set_window_handler(nullptr);
}

// Nine keys pressed and released make 18 events. The first eight keys fill the 16 places, and what
// comes after is not stored.
TEST_F(SysInput, TheKeyboardBufferHoldsSixteenEvents) {
    const SDL_Scancode keys[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E,
                                 SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y,
                                 SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O};
    for (SDL_Scancode key : keys) {
        push_key(key, true);
        push_key(key, false);
    }
    push_key(SDL_SCANCODE_P, true); // the state still follows every event
    sys_input_poll();
    std::vector<int> typed;
    // One read more than the buffer holds; the seventeenth must find it empty.
    for (int i = 0; i < 17; ++i) {
        typed.push_back(set().lastKey());
    }
    // Q to I (16 to 23) with their releases; O and P found the buffer full.
    EXPECT_EQ(typed, (std::vector<int>{16, 0, 17, 0, 18, 0, 19, 0, 20, 0, 21, 0, 22, 0, 23, 0, 0}));
    // P's press was lost to the buffer but not to the key state, which is kept separately.
    EXPECT_EQ(value(0, 25), 1.0f);
    push_key(SDL_SCANCODE_A, true);
    sys_input_poll();
    EXPECT_EQ(set().lastKey(), 30); // room again
}

TEST_F(SysInputWithPad, OutOfFocusEveryDeviceReadsReleased) {
    push_key(SDL_SCANCODE_SPACE, true);
    push_mouse_button(SDL_BUTTON_LEFT, true);
    pad.setButton(0, true);
    pad.setAxis(0, -32768);
    pad.setHat(0, SDL_HAT_UP);
    sys_input_poll();
    const int padButton = 8;
    const int padHatY = 29;
    ASSERT_EQ(value(0, 57), 1.0f);
    ASSERT_EQ(value(1, 3), 1.0f);
    ASSERT_EQ(value(2, padButton), 1.0f);
    ASSERT_EQ(value(2, 0), 1.0f);
    ASSERT_FLOAT_EQ(value(2, padHatY), 1.0f);

    push_focus(false);
    // The poll leaves window events in the queue, so the pump has to run for the focus change to
    // take effect.
    ASSERT_EQ(sys_pump_messages(), 0);
    for (int frame = 0; frame < 2; ++frame) {
        // This movement would read as a position of 0.5 if it were counted while out of focus.
        push_mouse_motion(64, 64);
        sys_input_poll();
        for (int control = 0; control < set().devices[2].controlCount; ++control) {
            EXPECT_EQ(value(2, control), 0.0f) << control;
        }
        for (int control = 0; control < 10; ++control) {
            EXPECT_EQ(value(1, control), 0.0f) << control;
        }
        EXPECT_EQ(value(0, 57), 0.0f);
        EXPECT_EQ(set().isControlDown(57), 0);
    }
    push_key(SDL_SCANCODE_A, true); // not typed while out of focus
    sys_input_poll();

    push_focus(true);
    ASSERT_EQ(sys_pump_messages(), 0);
    // No new press or axis event is sent: what is still held reads as held again once the focus is
    // back.
    sys_input_poll();
    EXPECT_EQ(value(0, 57), 1.0f); // still held
    EXPECT_EQ(value(1, 3), 1.0f);
    EXPECT_EQ(value(2, padButton), 1.0f);
    EXPECT_EQ(value(2, 0), 1.0f);
    // Neither A's press nor the first Space press, which was never read, is returned after the
    // focus has been away.
    EXPECT_EQ(set().lastKey(), 0);
}

// A position is the summed movement * sensitivity / 64, held between -1 and 1.
TEST_F(SysInput, MousePositionsSumTheMovementWithinTheRange) {
    push_mouse_motion(64, -64);
    sys_input_poll();
    EXPECT_FLOAT_EQ(value(1, 7), 0.5f); // 64 counts at sensitivity 0.5
    EXPECT_FLOAT_EQ(value(1, 8), -0.5f);
    push_mouse_motion(640, 0);
    sys_input_poll();
    EXPECT_FLOAT_EQ(value(1, 7), 1.0f);
    // The sum itself is limited, not just the value read. After 640 counts it stands at 1, so
    // moving back 64 gives 0.5 at once; an unlimited sum would still read 1.
    push_mouse_motion(-64, 0);
    sys_input_poll();
    EXPECT_FLOAT_EQ(value(1, 7), 0.5f);
    // Even a movement near the limit of an int ends at -1 and does not wrap round to the other
    // side.
    push_mouse_motion(-2147483647, 0);
    sys_input_poll();
    EXPECT_FLOAT_EQ(value(1, 7), -1.0f);
    sys_input_poll();
    EXPECT_FLOAT_EQ(value(1, 7), -1.0f); // still; only the speed drops with no movement
    EXPECT_FLOAT_EQ(value(1, 0), 0.0f);
}

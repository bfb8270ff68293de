/*
 * Checks the names and codes of controls, from key presses down to the device record itself. Key
 * events are pushed, taken in by sys_input_poll and read back by code through the device set,
 * which also supplies the name for that code. Releases matter as much as presses here, since a key
 * left down or an unread buffer entry would spoil the checks for the next key. The last test fills
 * a record directly and needs no open input layer.
 */
#include "platform/sys_input.h"

#include "tests/platform/InputFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using SysInputNames = InputTest;

// Every named key: SDL's scan code (the USB usage), the key's PC set-1 code
// (extended keys at 0x80 + their second byte) and its name.
struct NamedKey {
    SDL_Scancode scancode;
    int code;
    const char* name;
};

// The code doubles as the control index on device 0. Keypad Enter shows the extended rule: its
// second byte is 0x1C, so its code is 0x80 + 0x1C = 156. Codes in the gaps, such as 84 to 86, have
// no key here and are expected to be named "?".
const NamedKey kNamedKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1, "Escape"},
    {SDL_SCANCODE_1, 2, "1"},
    {SDL_SCANCODE_2, 3, "2"},
    {SDL_SCANCODE_3, 4, "3"},
    {SDL_SCANCODE_4, 5, "4"},
    {SDL_SCANCODE_5, 6, "5"},
    {SDL_SCANCODE_6, 7, "6"},
    {SDL_SCANCODE_7, 8, "7"},
    {SDL_SCANCODE_8, 9, "8"},
    {SDL_SCANCODE_9, 10, "9"},
    {SDL_SCANCODE_0, 11, "0"},
    {SDL_SCANCODE_MINUS, 12, "-"},
    {SDL_SCANCODE_EQUALS, 13, "="},
    {SDL_SCANCODE_BACKSPACE, 14, "Backspace"},
    {SDL_SCANCODE_TAB, 15, "Tab"},
    {SDL_SCANCODE_Q, 16, "Q"},
    {SDL_SCANCODE_W, 17, "W"},
    {SDL_SCANCODE_E, 18, "E"},
    {SDL_SCANCODE_R, 19, "R"},
    {SDL_SCANCODE_T, 20, "T"},
    {SDL_SCANCODE_Y, 21, "Y"},
    {SDL_SCANCODE_U, 22, "U"},
    {SDL_SCANCODE_I, 23, "I"},
    {SDL_SCANCODE_O, 24, "O"},
    {SDL_SCANCODE_P, 25, "P"},
    {SDL_SCANCODE_LEFTBRACKET, 26, "["},
    {SDL_SCANCODE_RIGHTBRACKET, 27, "]"},
    {SDL_SCANCODE_RETURN, 28, "Return"},
    {SDL_SCANCODE_LCTRL, 29, "LCtrl"},
    {SDL_SCANCODE_A, 30, "A"},
    {SDL_SCANCODE_S, 31, "S"},
    {SDL_SCANCODE_D, 32, "D"},
    {SDL_SCANCODE_F, 33, "F"},
    {SDL_SCANCODE_G, 34, "G"},
    {SDL_SCANCODE_H, 35, "H"},
    {SDL_SCANCODE_J, 36, "J"},
    {SDL_SCANCODE_K, 37, "K"},
    {SDL_SCANCODE_L, 38, "L"},
    {SDL_SCANCODE_SEMICOLON, 39, ";"},
    {SDL_SCANCODE_APOSTROPHE, 40, "'"},
    {SDL_SCANCODE_GRAVE, 41, "`"},
    {SDL_SCANCODE_LSHIFT, 42, "LShift"},
    {SDL_SCANCODE_BACKSLASH, 43, "\\"},
    {SDL_SCANCODE_Z, 44, "Z"},
    {SDL_SCANCODE_X, 45, "X"},
    {SDL_SCANCODE_C, 46, "C"},
    {SDL_SCANCODE_V, 47, "V"},
    {SDL_SCANCODE_B, 48, "B"},
    {SDL_SCANCODE_N, 49, "N"},
    {SDL_SCANCODE_M, 50, "M"},
    {SDL_SCANCODE_COMMA, 51, ","},
    {SDL_SCANCODE_PERIOD, 52, "."},
    {SDL_SCANCODE_SLASH, 53, "/"},
    {SDL_SCANCODE_RSHIFT, 54, "RShift"},
    {SDL_SCANCODE_KP_MULTIPLY, 55, "Num*"},
    {SDL_SCANCODE_LALT, 56, "LAlt"},
    {SDL_SCANCODE_SPACE, 57, "Space"},
    {SDL_SCANCODE_CAPSLOCK, 58, "CapsLock"},
    {SDL_SCANCODE_F1, 59, "F1"},
    {SDL_SCANCODE_F2, 60, "F2"},
    {SDL_SCANCODE_F3, 61, "F3"},
    {SDL_SCANCODE_F4, 62, "F4"},
    {SDL_SCANCODE_F5, 63, "F5"},
    {SDL_SCANCODE_F6, 64, "F6"},
    {SDL_SCANCODE_F7, 65, "F7"},
    {SDL_SCANCODE_F8, 66, "F8"},
    {SDL_SCANCODE_F9, 67, "F9"},
    {SDL_SCANCODE_F10, 68, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69, "NumLock"},
    {SDL_SCANCODE_SCROLLLOCK, 70, "ScrollLock"},
    {SDL_SCANCODE_KP_7, 71, "Num7"},
    {SDL_SCANCODE_KP_8, 72, "Num8"},
    {SDL_SCANCODE_KP_9, 73, "Num9"},
    {SDL_SCANCODE_KP_MINUS, 74, "Num-"},
    {SDL_SCANCODE_KP_4, 75, "Num4"},
    {SDL_SCANCODE_KP_5, 76, "Num5"},
    {SDL_SCANCODE_KP_6, 77, "Num6"},
    {SDL_SCANCODE_KP_PLUS, 78, "Num+"},
    {SDL_SCANCODE_KP_1, 79, "Num1"},
    {SDL_SCANCODE_KP_2, 80, "Num2"},
    {SDL_SCANCODE_KP_3, 81, "Num3"},
    {SDL_SCANCODE_KP_0, 82, "Num0"},
    {SDL_SCANCODE_KP_PERIOD, 83, "Num."},
    {SDL_SCANCODE_F11, 87, "F11"},
    {SDL_SCANCODE_F12, 88, "F12"},
    {SDL_SCANCODE_KP_ENTER, 156, "NumEnter"},
    {SDL_SCANCODE_RCTRL, 157, "RCtrl"},
    {SDL_SCANCODE_KP_DIVIDE, 181, "Num/"},
    {SDL_SCANCODE_PRINTSCREEN, 183, "SysRq"},
    {SDL_SCANCODE_RALT, 184, "RAlt"},
    {SDL_SCANCODE_PAUSE, 197, "Pause"},
    {SDL_SCANCODE_HOME, 199, "Home"},
    {SDL_SCANCODE_UP, 200, "Up"},
    {SDL_SCANCODE_PAGEUP, 201, "PageUp"},
    {SDL_SCANCODE_LEFT, 203, "Left"},
    {SDL_SCANCODE_RIGHT, 205, "Right"},
    {SDL_SCANCODE_END, 207, "End"},
    {SDL_SCANCODE_DOWN, 208, "Down"},
    {SDL_SCANCODE_PAGEDOWN, 209, "PageDown"},
    {SDL_SCANCODE_INSERT, 210, "Insert"},
    {SDL_SCANCODE_DELETE, 211, "Delete"},
    {SDL_SCANCODE_LGUI, 219, "LWin"},
    {SDL_SCANCODE_RGUI, 220, "RWin"},
    {SDL_SCANCODE_APPLICATION, 221, "AppMenu"},
};

} // namespace

// Takes one key at a time through press, poll, checks, release and poll. The same code must work
// for the value, the down state, the active control, the typed key and the name.
TEST_F(SysInputNames, EveryNamedKeyReadsOnItsCodeAndIsNamed) {
    for (const NamedKey& key : kNamedKeys) {
        SCOPED_TRACE(key.name);
        push_key(key.scancode, true);
        sys_input_poll();
        EXPECT_EQ(value(0, key.code), 1.0f);
        EXPECT_EQ(set().isControlDown(key.code), 1);
        EXPECT_EQ(set().activeAxis(0), key.code); // the one key down, nothing else
        // The upper 16 bits hold a typed character. Escape, Backspace, Tab and Return carry one
        // even without a text event, so just the lower half is compared.
        EXPECT_EQ(set().lastKey() & 0xFFFF, key.code);
        EXPECT_EQ(name(0, key.code), key.name);
        // The release enters the keyboard buffer too. The lastKey() call that closes the loop
        // removes it; left there, it would be returned as 0 in place of the next key's press.
        push_key(key.scancode, false);
        sys_input_poll();
        EXPECT_EQ(value(0, key.code), 0.0f);
        set().lastKey();
    }
    // These codes are valid keyboard controls without a name, so they give "?" and not the empty
    // text of a control that does not exist.
    for (int code : {0, 84, 85, 86, 100, 255}) {
        EXPECT_EQ(name(0, code), "?") << code;
    }
}

// A key that has no code must leave no trace: no control is down and nothing is waiting in the
// buffer.
TEST_F(SysInputNames, KeysWithoutACodeAreIgnored) {
    for (SDL_Scancode scancode : {SDL_SCANCODE_F13, SDL_SCANCODE_MUTE, SDL_SCANCODE_UNKNOWN}) {
        push_key(scancode, true);
    }
    sys_input_poll();
    EXPECT_EQ(set().activeAxis(0), -1);
    EXPECT_EQ(set().lastKey(), 0);
}

TEST_F(SysInputNames, BadDevicesAndControlsHaveNoName) {
    // With no pad attached, device 2 is the first unused index. Control 256 is one past the
    // keyboard's last and control 10 one past the mouse's.
    const int cases[][2] = {{-1, 0}, {2, 0}, {16, 0}, {0, 256}, {0, -1}, {1, 10}, {1, -1}};
    for (const auto& row : cases) {
        // Filled beforehand to show that a failing call empties the buffer instead of leaving old
        // text in it.
        char text[16] = "unchanged";
        EXPECT_EQ(set().axisName(row[0], row[1], text, sizeof(text)), -1)
            << row[0] << ", " << row[1];
        EXPECT_STREQ(text, "");
    }
    // Room for three characters and the terminator, so "Backspace" becomes "Bac". Cutting a name
    // still counts as success.
    char shortText[4];
    EXPECT_EQ(set().axisName(0, 14, shortText, sizeof(shortText)), 0);
    EXPECT_STREQ(shortText, "Bac");
    // A null buffer of size 0 is accepted for an existing control and also returns 0.
    EXPECT_EQ(set().axisName(1, 3, nullptr, 0), 0);
}

// The record starts zeroed, so its control count is 0 and the first control goes to slot 0.
TEST(SysInputNamesRecord, AddedControlsAreCutTo15CharactersAndStopAt64) {
    InputDevice device{};
    InputDeviceSet::addControl(&device, "A name of more than fifteen", 0x1000);
    // The fifteenth character is the space after "more", and it is kept.
    EXPECT_STREQ(device.names[0], "A name of more ");
    EXPECT_EQ(device.codes[0], 0x1000);
    // Makes 70 additions together with the one above. The last six find the record full and must
    // change neither the count nor slot 63.
    for (int i = 1; i < 70; ++i) {
        InputDeviceSet::addControl(&device, "Button", 0x1000 + i);
    }
    EXPECT_EQ(device.controlCount, 64);
    EXPECT_EQ(device.codes[63], 0x1000 + 63);
    // A null record is ignored; reaching the end of the test is the check.
    InputDeviceSet::addControl(nullptr, "Nothing", 2);
}

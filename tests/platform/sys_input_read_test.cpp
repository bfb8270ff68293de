/*
 * Checks what the input layer reports once events have been polled: key state, typed characters,
 * mouse speeds, positions and buttons, pad controls, and which control is being moved. Events are
 * pushed or a virtual pad is set, sys_input_poll takes them in, and the values are then read by
 * device and control index. Some reads have effects: lastKey() removes an entry from the keyboard
 * buffer, negative mouse controls change the sensitivity, and activeAxis() on a pad depends on
 * earlier movement. The order of calls within a test therefore matters.
 */
#include "platform/sys_input.h"

#include "tests/platform/InputFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using SysInputRead = InputTest;

// Names the control indexes of the pad. They follow from its layout: 8 axes take 0 to 7 and 20
// buttons take 8 to 27, so the first hat starts at 28. Changing the pad's arguments means changing
// these too.
class SysInputReadPad : public InputTest {
protected:
    VirtualPad pad{"Test Pad", 8, 20, 2};
    static constexpr int kPad = 2;
    static constexpr int kButton0 = 8; // the axes come first
    static constexpr int kHat0X = 28;  // then the buttons
    static constexpr int kHat0Y = 29;
};

} // namespace

TEST_F(SysInputRead, AHeldKeyReadsOneEveryFrameAndIsTypedOnce) {
    push_key(SDL_SCANCODE_SPACE, true, SDLK_SPACE);
    push_text(" ");
    // The repeat pushed at the end of a pass is read by the next pass's poll. The last one is read
    // together with the release, ahead of it.
    for (int frame = 0; frame < 3; ++frame) {
        sys_input_poll();
        EXPECT_EQ(value(0, 57), 1.0f) << frame;
        EXPECT_EQ(set().isControlDown(57), 1) << frame;
        // Auto-repeats keep the key down and type nothing more.
        push_key(SDL_SCANCODE_SPACE, true, SDLK_SPACE, 0, true);
        push_text(" ");
    }
    // The character is in the upper half and the key code in the lower: 0x20 is the space and 0x39
    // is 57. Three frames and their repeats leave just this one press.
    EXPECT_EQ(set().lastKey(), 0x00200039);
    EXPECT_EQ(set().lastKey(), 0);
    push_key(SDL_SCANCODE_SPACE, false, SDLK_SPACE);
    sys_input_poll();
    EXPECT_EQ(value(0, 57), 0.0f);
    EXPECT_EQ(set().isControlDown(57), 0);
    EXPECT_EQ(set().lastKey(), 0); // the release
    EXPECT_EQ(set().lastKey(), 0);
}

// A press and the text right after it become one value, code | character << 16. Text is decoded
// from UTF-8 and its first character is used, so the euro sign followed by "!" gives 0x20AC.
TEST_F(SysInputRead, APressTypesTheFirstCharacterOfTheTextThatFollowsIt) {
    struct Row {
        SDL_Scancode key;
        const char* text; // null: the press types nothing
        unsigned expected;
    };
    const Row rows[] = {
        {SDL_SCANCODE_A, "a", 30 | 'a' << 16},
        {SDL_SCANCODE_A, "A", 30 | 'A' << 16}, // the layout's character, shift applied
        {SDL_SCANCODE_E, "\xC3\xA9", 18 | 0xE9u << 16},
        {SDL_SCANCODE_2, "\xE2\x82\xAC!", 3 | 0x20ACu << 16},
        {SDL_SCANCODE_Q, "\xF0\x9F\x98\x80", 16 | 0xF600u << 16}, // kept to 16 bits
        {SDL_SCANCODE_BACKSPACE, nullptr, 14 | 8 << 16},
        {SDL_SCANCODE_TAB, nullptr, 15 | 9 << 16},
        {SDL_SCANCODE_RETURN, nullptr, 28 | 13 << 16},
        {SDL_SCANCODE_ESCAPE, nullptr, 1 | 27 << 16},
        {SDL_SCANCODE_F1, nullptr, 59},
        {SDL_SCANCODE_KP_ENTER, nullptr, 156},
    };
    for (const Row& row : rows) {
        // The text has to sit between press and release, as it is joined to the press directly
        // before it.
        push_key(row.key, true);
        if (row.text != nullptr) {
            push_text(row.text);
        }
        push_key(row.key, false);
        sys_input_poll();
        // Compared as unsigned because a character such as 0xF600 sets the top bit, which makes
        // the returned int negative.
        EXPECT_EQ(static_cast<unsigned>(set().lastKey()), row.expected) << row.key;
        EXPECT_EQ(set().lastKey(), 0);
    }
    // Text that does not follow a press at once belongs to no press.
    push_key(SDL_SCANCODE_A, true);
    push_key(SDL_SCANCODE_B, true);
    push_text("b");
    push_key(SDL_SCANCODE_C, true);
    push_key(SDL_SCANCODE_C, false);
    push_text("c");
    push_key(SDL_SCANCODE_D, true);
    push_key(SDL_SCANCODE_UNKNOWN, true);
    push_text("?");
    sys_input_poll();
    std::vector<int> typed;
    for (int i = 0; i < 6; ++i) {
        typed.push_back(set().lastKey());
    }
    // The first 0 is C's release. The unknown key adds no entry, so the last 0 means that the
    // buffer is empty.
    EXPECT_EQ(typed, (std::vector<int>{30, 48 | 'b' << 16, 46, 0, 32, 0}));
}

TEST_F(SysInputRead, MouseSpeedIsTheFramesMovementPerMillisecond) {
    push_mouse_motion(10, -10);
    push_mouse_wheel(1);
    sys_input_poll();
    // The frame length is measured, so it differs from run to run. The expected speed is worked
    // out from it, with the upper limit of 1 for very short frames.
    float frame = set().frameMs;
    ASSERT_GT(frame, 0.0f);
    EXPECT_FLOAT_EQ(value(1, 0), std::min(10.0f / frame * 0.025f, 1.0f));
    set().frameMs = 20.0f;
    struct Row {
        int control;
        float expected;
    };
    // The speeds are worked out when they are read: setting frameMs to 20 changes them without
    // another poll. One notch gives 120 / 20 * 0.025 = 0.15. The positions do not depend on the
    // frame length.
    const Row rows[] = {
        {0, 0.0125f},        // X: 10 / 20 * 0.025
        {1, -0.0125f},       // Y
        {2, 0.15f},          // Z: one wheel notch is 120 counts
        {7, 10 * 0.5f / 64}, // the positions
        {8, -10 * 0.5f / 64}, {9, 120 * 0.5f / 64},
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(value(1, row.control), row.expected) << row.control;
    }
    // A frame length of zero or less gives speed 0 instead of a division by zero or a reversed
    // sign.
    for (float length : {0.0f, -5.0f}) {
        set().frameMs = length;
        EXPECT_EQ(value(1, 0), 0.0f) << length;
        EXPECT_EQ(value(1, 2), 0.0f) << length;
    }
    // 1000 / 20 * 0.025 is 1.25, which is limited to 1. The wheel speed covers the latest frame
    // alone, so the earlier notch does not cancel this one.
    push_mouse_motion(1000, 0);
    push_mouse_wheel(1, true); // a flipped wheel turns the other way
    sys_input_poll();
    set().frameMs = 20.0f;
    EXPECT_EQ(value(1, 0), 1.0f);
    EXPECT_FLOAT_EQ(value(1, 2), -0.15f);
}

TEST_F(SysInputRead, SdlsFirstFourMouseButtonsAreTheMouseButtons) {
    struct Row {
        Uint8 button;
        int control; // -1: none
    };
    // SDL numbers the middle button before the right one, but the controls run left, right,
    // middle, X1.
    const Row rows[] = {
        {SDL_BUTTON_LEFT, 3}, {SDL_BUTTON_RIGHT, 4}, {SDL_BUTTON_MIDDLE, 5},
        {SDL_BUTTON_X1, 6},   {SDL_BUTTON_X2, -1},
    };
    for (const Row& row : rows) {
        push_mouse_button(row.button, true);
        sys_input_poll();
        for (int control = 3; control <= 6; ++control) {
            EXPECT_EQ(value(1, control), control == row.control ? 1.0f : 0.0f) << int(row.button);
        }
        push_mouse_button(row.button, false);
        sys_input_poll();
        // X2 has no control, so control 3 is read in its place. Reading control -1 would set the
        // mouse sensitivity to 0.
        EXPECT_EQ(value(1, row.control < 0 ? 3 : row.control), 0.0f);
    }
}

TEST_F(SysInputRead, NegativeMouseControlsSetTheSensitivity) {
    for (int n : {0, 1, 50, 100}) {
        push_mouse_motion(32, 32);
        sys_input_poll();
        // Makes sure there is a position to clear: 32 counts at 0.5 read 0.25. At a sensitivity
        // left at 0 by the row before, this would fail.
        ASSERT_NE(value(1, 7), 0.0f);
        EXPECT_EQ(value(1, -1 - n), 0.0f) << n;
        EXPECT_FLOAT_EQ(set().sensitivity, n * 0.01f) << n;
        EXPECT_EQ(value(1, 7), 0.0f) << n; // every accumulated value cleared
        EXPECT_EQ(value(1, 8), 0.0f) << n;
        push_mouse_motion(64, 0);
        sys_input_poll();
        // A position is counts * sensitivity / 64, so 64 counts read as the sensitivity itself.
        EXPECT_FLOAT_EQ(value(1, 7), n * 0.01f) << n;
        value(1, -51); // back to 0.5 for the next row
    }
    push_mouse_motion(32, 0);
    sys_input_poll();
    float before = value(1, 7);
    // -102 is the first control below the range. Such reads return 0 and leave both the
    // sensitivity and the position alone.
    for (int control : {-102, -1000}) {
        EXPECT_EQ(value(1, control), 0.0f);
        EXPECT_FLOAT_EQ(set().sensitivity, 0.5f);
        EXPECT_FLOAT_EQ(value(1, 7), before);
    }
    EXPECT_EQ(value(0, -1), 0.0f); // only the mouse has them
    EXPECT_FLOAT_EQ(set().sensitivity, 0.5f);
}

TEST_F(SysInputRead, ControlsOutOfRangeRead0) {
    push_key(SDL_SCANCODE_A, true);
    sys_input_poll();
    // Control 63 would fit in a device record, but the mouse has 10 controls, so the device's own
    // count is the limit.
    const int cases[][2] = {{-1, 30}, {2, 0}, {16, 0}, {0, 256}, {1, 10}, {1, 63}};
    for (const auto& row : cases) {
        EXPECT_EQ(value(row[0], row[1]), 0.0f) << row[0] << ", " << row[1];
    }
    EXPECT_EQ(value(0, 30), 1.0f);
}

TEST_F(SysInputReadPad, PadAxesHatsAndButtons) {
    struct Row {
        Sint16 axis;
        Uint8 hat;
        bool button;
        float x;
        float hatX;
        float hatY;
    };
    // An axis reads as its raw value divided by -32768, so the lowest raw value gives exactly 1
    // and the highest just misses -1. A hat is positive to the left and upwards; a diagonal has
    // length 1, hence 0.7071 on each part.
    const Row rows[] = {
        {-32768, SDL_HAT_CENTERED, false, 1.0f, 0.0f, 0.0f},
        {32767, SDL_HAT_RIGHT, true, -32767.0f / 32768.0f, -1.0f, 0.0f},
        {0, SDL_HAT_UP, false, 0.0f, 0.0f, 1.0f},
        {-16384, SDL_HAT_LEFT, true, 0.5f, 1.0f, 0.0f},
        {16384, SDL_HAT_DOWN, false, -0.5f, 0.0f, -1.0f},
        {0, SDL_HAT_RIGHTUP, false, 0.0f, -0.70710677f, 0.70710677f},
    };
    for (const Row& row : rows) {
        pad.setAxis(0, row.axis);
        pad.setHat(0, row.hat);
        pad.setButton(0, row.button);
        sys_input_poll();
        EXPECT_FLOAT_EQ(value(kPad, 0), row.x) << row.axis;
        EXPECT_NEAR(value(kPad, kHat0X), row.hatX, 1e-6) << int(row.hat);
        EXPECT_NEAR(value(kPad, kHat0Y), row.hatY, 1e-6) << int(row.hat);
        EXPECT_EQ(value(kPad, kButton0), row.button ? 1.0f : 0.0f);
        EXPECT_EQ(value(kPad, 1), 0.0f); // the other axes rest centred
    }
    EXPECT_EQ(value(kPad, 32), 0.0f); // no 33rd control
}

// Keys and pad axes follow different rules. A key counts for as long as it is the single one down,
// while an axis has to move and end up away from its centre.
TEST_F(SysInputReadPad, TheActiveControlIsTheOneBeingMoved) {
    EXPECT_EQ(set().activeAxis(0), -1);
    push_key(SDL_SCANCODE_SPACE, true);
    sys_input_poll();
    EXPECT_EQ(set().activeAxis(0), 57);
    EXPECT_EQ(set().activeAxis(0), 57); // held keys stay active
    push_key(SDL_SCANCODE_LEFT, true);
    sys_input_poll();
    EXPECT_EQ(set().activeAxis(0), -1); // two keys

    struct Row {
        Sint16 axis;
        int active;
    };
    // The steps build on each other, so their order matters. Going back to 0 is a large move but
    // ends at the centre, and 0.5 to 0.12 ends too close to it; neither is reported.
    const Row steps[] = {
        {0, -1},     {32767, 0}, // from 0 to about -1 in one step
        {32767, -1},             // resting there
        {0, -1},     {9830, 0},  // about -0.3
        {-16384, 0},             // 0.5
        {-4000, -1},             // about 0.12
    };
    for (const Row& step : steps) {
        pad.setAxis(0, step.axis);
        sys_input_poll();
        EXPECT_EQ(set().activeAxis(kPad), step.active) << step.axis;
    }
    pad.setButton(3, true);
    sys_input_poll();
    EXPECT_EQ(set().activeAxis(kPad), kButton0 + 3);

    // The mouse speeds never count, however fast the mouse moves.
    push_mouse_motion(10, 0);
    sys_input_poll();
    set().frameMs = 1.0f; // speed 0.25
    ASSERT_FLOAT_EQ(value(1, 0), 0.25f);
    EXPECT_EQ(set().activeAxis(1), -1);
    // These 64 counts add 0.5 to the X position, which is control 7. The 10 counts before moved it
    // by about 0.08, too little to be reported.
    push_mouse_motion(64, 0);
    sys_input_poll();
    EXPECT_EQ(set().activeAxis(1), 7);

    for (int device : {-1, 3, 16}) {
        EXPECT_EQ(set().activeAxis(device), -1) << device;
    }
}

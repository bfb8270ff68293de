#include "host/win32/win32_message_box.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Headless (SDL_VIDEODRIVER=offscreen) the text reaches
// standard error and the call returns at once without a box.
TEST(Win32MessageBox, HeadlessWritesStandardErrorAndReturns) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    struct Row {
        const char* caption;
        const char* text;
        const char* written;
    };
    static const Row kRows[] = {
        {"System", "Fatal Error", "System: Fatal Error\n"},
        {"System", "two\nlines", "System: two\nlines\n"},
        {nullptr, nullptr, ": \n"},
    };
    for (const Row& row : kRows) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(win32_message_box(row.caption, row.text), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.written);
    }
}

/*
 * Posts a text and a null with the log variable set and expects nothing on standard error.
 */
#include "platform/sys_debug_text.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(SysDebugText, TextIsDroppedEvenWithTheLogSinkOn) {
    setenv("VARNOK_LOG", "1", 1);
    testing::internal::CaptureStderr();
    sys_post_debug_text("frame 12\r\n");
    sys_post_debug_text(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

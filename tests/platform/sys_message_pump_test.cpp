/*
 * Checks how sys_pump_messages drains the window message queue and reports a quit. Tests post
 * messages through the win32 layer, pump, and compare what the handler recorded, in order. The
 * pump answers 1 when it meets the quit message and 0 when the queue runs empty.
 */
#include "platform/sys_message_pump.h"

#include "host/win32/win32_message_pump.h"
#include "tests/support/ThreadFixtures.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Shared by the handler and the tests, because the handler is a plain function with no context
// argument; SetUp empties it for each test.
std::vector<unsigned> handled;

std::intptr_t record(unsigned message, std::uintptr_t, std::intptr_t) {
    handled.push_back(message);
    return 0;
}

class SysMessagePump : public testing::Test {
protected:
    void SetUp() override {
        handled.clear();
        win32_set_window_handler(record);
    }
    void TearDown() override { win32_set_window_handler(nullptr); }
};

} // namespace

TEST_F(SysMessagePump, QuitEndsThePumpAndLeavesLaterMessagesQueued) {
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 1, 0, 0), 0);
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 2, 0, 0), 0);
    ASSERT_EQ(win32_post_quit_message(), 0);
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 3, 0, 0), 0);
    EXPECT_EQ(sys_pump_messages(), 1);
    EXPECT_EQ(handled, (std::vector<unsigned>{WIN32_WM_USER + 1, WIN32_WM_USER + 2}));
    // Message 3 was posted behind the quit, so it takes a second pump to reach the handler.
    EXPECT_EQ(sys_pump_messages(), 0);
    EXPECT_EQ(handled,
              (std::vector<unsigned>{WIN32_WM_USER + 1, WIN32_WM_USER + 2, WIN32_WM_USER + 3}));
}

TEST_F(SysMessagePump, EmptyQueueReturnsZeroAtOnce) {
    double start = steady_ms();
    EXPECT_EQ(sys_pump_messages(), 0);
    EXPECT_EQ(sys_pump_messages(), 0);
    // One bound covers both pumps, so a pump that waited for a message would show.
    EXPECT_LT(steady_ms() - start, 100.0);
    EXPECT_TRUE(handled.empty());
}

TEST_F(SysMessagePump, FrameSettingQueuesQuitOnTheNthPump) {
    setenv("VARNOK_FRAMES", "3", 1);
    EXPECT_EQ(sys_pump_messages(), 0);
    EXPECT_EQ(sys_pump_messages(), 0);
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 7, 0, 0), 0);
    EXPECT_EQ(sys_pump_messages(), 1); // the message queued before it is dispatched first
    EXPECT_EQ(handled, (std::vector<unsigned>{WIN32_WM_USER + 7}));
    EXPECT_EQ(sys_pump_messages(), 0); // posted once only
}

TEST_F(SysMessagePump, MessagesWithoutAHandlerAreDropped) {
    win32_set_window_handler(nullptr);
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 4, 0, 0), 0);
    EXPECT_EQ(sys_pump_messages(), 0);
    // Putting the handler back shows that the first pump consumed the message: had it stayed
    // queued, this second pump would record it.
    win32_set_window_handler(record);
    EXPECT_EQ(sys_pump_messages(), 0);
    EXPECT_TRUE(handled.empty());
}

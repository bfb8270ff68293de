/*
 * Sends window messages to the driver's window and checks the answers and their effect on the
 * device. Destroying the window, directly or through a close request, releases the device and
 * posts a quit, which sys_pump_messages reports as 1. Other messages are judged by the window
 * procedure's return value, where 1 means handled and 0 is the default's answer.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/win32/win32_message_pump.h"
#include "platform/sys_message_pump.h"
#include "tests/render/RenderTestSupport.h"

namespace {

class RenderWindowTest : public testing::Test {
protected:
    void make(bool windowed) {
        rnd_test_use_record();
        driver = new RenderDriver();
        ASSERT_TRUE(driver->createDevice(640, 480, 32, windowed));
        // Kept apart from the driver, because tests use the handle after the device has been
        // released.
        window = driver->window();
        ASSERT_EQ(win32_is_window(window), 1);
    }
    void TearDown() override { delete driver; }

    RenderDriver* driver = nullptr;
    Win32Window window = 0;
};

TEST_F(RenderWindowTest, WindowedWindowIsTheClientAreaAtFiveFive) {
    make(true);
    Win32Rect rect = {};
    ASSERT_EQ(win32_get_window_rect(window, &rect), 1);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 5);
    // The outer rectangle is exactly the requested size, so there is no border or title bar around
    // the picture.
    EXPECT_EQ(rect.right - rect.left, 640);
    EXPECT_EQ(rect.bottom - rect.top, 480);
    char caption[16] = {};
    win32_get_window_text(window, caption, sizeof(caption));
    EXPECT_STREQ(caption, "Varnok");
}

TEST_F(RenderWindowTest, DestroyReleasesEverythingAndPostsTheQuit) {
    make(true);
    // Pumped first to show that no quit is pending, so the 1 further down comes from the
    // destruction.
    EXPECT_EQ(sys_pump_messages(), 0);
    d3d_record_log_clear();
    EXPECT_EQ(win32_destroy_window(window), 1);
    EXPECT_EQ(driver->device(), nullptr);
    EXPECT_EQ(driver->direct3d(), nullptr);
    EXPECT_FALSE(d3d_record_log_lines().empty());
    EXPECT_EQ(sys_pump_messages(), 1);

    // The shutdown's release after that does nothing.
    d3d_record_log_clear();
    driver->releaseAll();
    EXPECT_TRUE(d3d_record_log_lines().empty());
}

TEST_F(RenderWindowTest, CloseRequestEndsTheSameWay) {
    make(true);
    // A sent message is handled before the call returns, so the window is already gone on the next
    // line.
    win32_send_message(window, WIN32_WM_CLOSE, 0, 0);
    EXPECT_EQ(win32_is_window(window), 0);
    EXPECT_EQ(driver->device(), nullptr);
    EXPECT_EQ(sys_pump_messages(), 1);
}

TEST_F(RenderWindowTest, CursorIsHiddenAndActivationAnswered) {
    make(true);
    // An arrow is set first, so that the empty cursor below must come from the message.
    win32_set_cursor(WIN32_IDC_ARROW);
    EXPECT_EQ(win32_send_message(window, WIN32_WM_SETCURSOR, window, 0), 1);
    EXPECT_EQ(win32_get_cursor(), WIN32_CURSOR_NONE);
    EXPECT_EQ(win32_send_message(window, WIN32_WM_ACTIVATEAPP, 1, 0), 1);
}

TEST_F(RenderWindowTest, SystemCommandsHeldOnlyInFullScreen) {
    static const struct {
        unsigned command;
        bool held;
    } rows[] = {
        {WIN32_SC_SIZE, true},
        {WIN32_SC_MOVE, true},
        {WIN32_SC_MAXIMIZE, true},
        {WIN32_SC_MONITORPOWER, true},
        {WIN32_SC_MONITORPOWER | 2, true},
        {WIN32_SC_MINIMIZE, false},
        {WIN32_SC_RESTORE, false},
    };
    make(false);
    for (const auto& row : rows) {
        EXPECT_EQ(win32_send_message(window, WIN32_WM_SYSCOMMAND, row.command, 0), row.held ? 1 : 0)
            << std::hex << row.command;
    }
    // The full-screen driver and its window go before make() overwrites both members.
    delete driver;
    win32_destroy_window(window);
    driver = nullptr;
    make(true);
    for (const auto& row : rows) {
        // In a window the same commands all go to the default, so the user can move and size it.
        EXPECT_EQ(win32_send_message(window, WIN32_WM_SYSCOMMAND, row.command, 0), 0)
            << std::hex << row.command;
    }
}

TEST_F(RenderWindowTest, MusicMessageGoesToThePlayerAndThenTheDefault) {
    make(true);
    // The music player's handler has nothing to do; the default answers 0.
    EXPECT_EQ(win32_send_message(window, RND_WM_MUSIC_EVENT, 0, 0), 0);
    // Posting takes the other route, through the queue and the pump, whose 0 shows that the
    // message is not taken for a quit.
    ASSERT_EQ(win32_post_message(RND_WM_MUSIC_EVENT, 0, 0), 0);
    EXPECT_EQ(sys_pump_messages(), 0);
    EXPECT_EQ(win32_is_window(window), 1);
}

} // namespace

// The render system's window and device on a real (virtual) X display.
#include "render/RenderSystem.h"

#include "host/win32/win32_window.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderDisplay, WindowedStartupOpensTheGameWindowAtTheDesktopDepth) {
    // Asks for 16 bits in a window; the back buffer still takes the desktop's format, which is why
    // 32 is expected below.
    ASSERT_TRUE(rnd_system.startup(800, 600, 16, 1));
    RenderDriver* driver = rnd_system.driver();
    // Read before shutdown, because the handle is still needed afterwards.
    Win32Window window = driver->window();
    ASSERT_EQ(win32_is_window(window), 1);
    char caption[16] = {};
    win32_get_window_text(window, caption, sizeof(caption));
    EXPECT_STREQ(caption, "Varnok");
    Win32Rect outer = {};
    ASSERT_EQ(win32_get_window_rect(window, &outer), 1);
    EXPECT_EQ(outer.left, 5);
    EXPECT_EQ(outer.top, 5);
    Win32Rect client = {};
    // A client rectangle starts at 0, 0, so right and bottom are its size, without the frame.
    ASSERT_EQ(win32_get_client_rect(window, &client), 1);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    int width = 0;
    int height = 0;
    rnd_system.getScreenSize(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The virtual screen is 24-bit: the desktop reads as X8R8G8B8.
    EXPECT_EQ(driver->presentParameters().backBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(driver->bitsPerPixel(), 32);
    rnd_system.renderFrame();
    rnd_system.shutdown();
    // Shutdown leaves the window open, so the test destroys it.
    EXPECT_EQ(win32_destroy_window(window), 1);
}

} // namespace

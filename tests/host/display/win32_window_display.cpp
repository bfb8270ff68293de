// The window and the GL device on a real (virtual) X display.
#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/DirectDraw7.h"
#include "host/win32/win32_window.h"

#include <gtest/gtest.h>

namespace {

// The class needs a procedure, but these tests want no behaviour of their own, so each message
// goes to the default handling.
Win32Result procedure(Win32Window window, unsigned message, std::uintptr_t wParam,
                      std::intptr_t lParam) {
    return win32_def_window_proc(window, message, wParam, lParam);
}

Win32Window make_window(std::uint32_t extendedStyle, int x, int y, int width, int height) {
    Win32WindowClass windowClass = {0,       procedure, 107, WIN32_IDC_ARROW, WIN32_BLACK_BRUSH,
                                    nullptr, "Varnok"};
    // The result is not looked at here; callers check the handle that comes back from the creation
    // against 0.
    win32_register_class(&windowClass);
    return win32_create_window(extendedStyle, "Varnok", "Varnok", 0, x, y, width, height);
}

// Builds the two device setups. Windowed, size and format stay open (0 x 0, D3DFMT_UNKNOWN) for
// createDevice to fill in; full screen, they name a definite 640 x 480 mode.
D3dPresentParameters parameters(Win32Window window, bool windowed) {
    D3dPresentParameters p{};
    p.backBufferFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_X8R8G8B8;
    p.backBufferWidth = windowed ? 0 : 640;
    p.backBufferHeight = windowed ? 0 : 480;
    p.backBufferCount = 1;
    p.swapEffect = windowed ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_FLIP;
    p.deviceWindow = window;
    p.windowed = windowed ? 1 : 0;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = D3DFMT_D24S8;
    p.fullScreenPresentationInterval = windowed ? 0 : D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

TEST(Win32WindowDisplay, WindowedDeviceOnAnEightHundredBySixHundredWindow) {
    Win32Window window =
        make_window(WIN32_WS_EX_CLIENTEDGE | WIN32_WS_EX_WINDOWEDGE, 5, 5, 800, 600);
    ASSERT_NE(window, 0u);
    win32_show_window(window, WIN32_SW_SHOWNORMAL);
    win32_set_focus(window);
    Win32Rect client{};
    ASSERT_EQ(win32_get_client_rect(window, &client), 1);
    // The size asked for is the client size: the edge styles take nothing off the 800 x 600.
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    Win32Rect outer{};
    ASSERT_EQ(win32_get_window_rect(window, &outer), 1);
    EXPECT_EQ(outer.left, 5);
    EXPECT_EQ(outer.top, 5);
    char caption[16];
    win32_get_window_text(window, caption, sizeof(caption));
    EXPECT_STREQ(caption, "Varnok");

    Direct3D8* direct3d = d3d_create8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    D3dDisplayMode desktop{};
    ASSERT_EQ(direct3d->getAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.format, D3DFMT_X8R8G8B8); // the 24-bit screen
    // The test depends on the display it runs on: a screen 1024 wide at 24 bits.
    EXPECT_EQ(desktop.width, 1024u);
    D3dPresentParameters p = parameters(window, true);
    Direct3DDevice8* device = nullptr;
    ASSERT_EQ(direct3d->createDevice(0, D3DDEVTYPE_HAL, window,
                                     D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING, &p,
                                     &device),
              D3D_OK);
    // createDevice writes what it settled on back into the caller's structure: 0 x 0 became the
    // client size, and the unknown format became the desktop's.
    EXPECT_EQ(p.backBufferWidth, 800u);
    EXPECT_EQ(p.backBufferHeight, 600u);
    EXPECT_EQ(p.backBufferFormat, D3DFMT_X8R8G8B8);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0),
              D3D_OK);
    // The lower right quarter: x from 400 to 799, y from 300 to 599. A clear without rectangles
    // keeps to the viewport, so the red lands there and the blue stays elsewhere.
    D3dViewport8 quarter = {400, 300, 400, 300, 0.0f, 1.0f};
    ASSERT_EQ(device->setViewport(&quarter), D3D_OK);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->present(nullptr, nullptr, 0, nullptr), D3D_OK);
    D3dFrame frame;
    ASSERT_EQ(device->readBackBuffer(&frame), D3D_OK);
    // Row 400 lies inside the quarter and is red. Row 200 in the same column lies above its top
    // edge at 300 and keeps the blue; a clear that ignored the viewport would turn it red.
    EXPECT_EQ(frame.at(500, 400), 0xFFFF0000u);
    EXPECT_EQ(frame.at(500, 200), 0xFF0000FFu);

    // The memory query answers whatever the X11 binding reports, or 0.
    DirectDraw7* ddraw = nullptr;
    ASSERT_EQ(ddraw_create_ex(&ddraw), DD_OK);
    DdsCaps2 local = {DDSCAPS_LOCALVIDMEM, 0, 0, 0};
    std::uint32_t total = 0;
    EXPECT_EQ(ddraw->getAvailableVidMem(&local, &total, nullptr), DD_OK);
    // Bytes to whole mebibytes, so 1073741824 gives 1024. The figure depends on the machine, so it
    // is recorded, not compared.
    RecordProperty("local_video_memory", static_cast<int>(total >> 20));
    ddraw->release();

    device->release();
    direct3d->release();
    EXPECT_EQ(win32_destroy_window(window), 1);
    // The handle is dead after the first call, and destroying it again reports 0.
    EXPECT_EQ(win32_destroy_window(window), 0);
}

TEST(Win32WindowDisplay, FullScreenDeviceTakesTheHiddenWindowOver) {
    // A window without any size, so the 640 x 480 checked below can come just from the present
    // parameters.
    Win32Window window = make_window(WIN32_WS_EX_TOPMOST, 0, 0, 0, 0);
    ASSERT_NE(window, 0u);
    win32_show_window(window, WIN32_SW_HIDE);
    Direct3D8* direct3d = d3d_create8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    D3dPresentParameters p = parameters(window, false);
    Direct3DDevice8* device = nullptr;
    ASSERT_EQ(direct3d->createDevice(0, D3DDEVTYPE_HAL, window,
                                     D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING, &p,
                                     &device),
              D3D_OK);
    D3dDisplayMode mode{};
    ASSERT_EQ(device->getDisplayMode(&mode), D3D_OK);
    EXPECT_EQ(mode.width, 640u);
    EXPECT_EQ(mode.format, D3DFMT_X8R8G8B8);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->present(nullptr, nullptr, 0, nullptr), D3D_OK);
    D3dFrame frame;
    ASSERT_EQ(device->readBackBuffer(&frame), D3D_OK);
    EXPECT_EQ(frame.width, 640u);
    // The middle of a 640 x 480 frame, which shows that the hidden window still got a full back
    // buffer.
    EXPECT_EQ(frame.at(320, 240), 0xFF00FF00u);
    device->release();
    direct3d->release();
    win32_destroy_window(window);
}

} // namespace

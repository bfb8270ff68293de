#include "render/d3d8/RenderDriver.h"

#include "host/win32/win32_message_pump.h"
#include "platform/sys_music.h"

namespace {

constexpr int RND_WINDOW_ICON = 107;
constexpr const char* RND_WINDOW_NAME = "Varnok";

// The system commands a full-screen game keeps from the window system: the
// device owns the screen, so the window may not be sized, moved, maximised or
// have its monitor switched off.
bool is_held_command(std::uintptr_t command) {
    switch (command & 0xFFF0u) {
    case WIN32_SC_SIZE:
    case WIN32_SC_MOVE:
    case WIN32_SC_MAXIMIZE:
    case WIN32_SC_MONITORPOWER:
        return true;
    default:
        return false;
    }
}

} // namespace

void RenderDriver::createWindow() {
    Win32WindowClass windowClass = {
        0,  windowProcedure, RND_WINDOW_ICON, WIN32_IDC_ARROW, WIN32_BLACK_BRUSH,
        "", RND_WINDOW_NAME};
    // A second driver finds the class registered already, with this procedure.
    win32_register_class(&windowClass);
    if (windowedFlag != 0) {
        gameWindow =
            win32_create_window(WIN32_WS_EX_CLIENTEDGE | WIN32_WS_EX_WINDOWEDGE, RND_WINDOW_NAME,
                                RND_WINDOW_NAME, 0, 5, 5, requestedW, requestedH);
        win32_show_window(gameWindow, WIN32_SW_SHOWNORMAL);
    } else {
        // The device takes the hidden window over.
        gameWindow = win32_create_window(WIN32_WS_EX_TOPMOST, RND_WINDOW_NAME, RND_WINDOW_NAME, 0,
                                         0, 0, 0, 0);
        win32_show_window(gameWindow, WIN32_SW_HIDE);
    }
    win32_set_focus(gameWindow);
}

Win32Result RenderDriver::windowProcedure(Win32Window window, unsigned message,
                                          std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case WIN32_WM_DESTROY:
        // The main loop ends on the quit message.
        if (rnd_driver != nullptr) {
            rnd_driver->releaseAll();
        }
        win32_post_quit_message();
        return 0;
    case WIN32_WM_SETCURSOR:
        win32_set_cursor(WIN32_CURSOR_NONE);
        return 1;
    case WIN32_WM_ACTIVATEAPP:
        return 1;
    case WIN32_WM_SYSCOMMAND:
        if (is_held_command(wParam) && rnd_driver != nullptr && !rnd_driver->windowed()) {
            return 1;
        }
        break;
    case RND_WM_MUSIC_EVENT:
        sys_music_on_graph_event();
        break;
    default:
        break;
    }
    return win32_def_window_proc(window, message, wParam, lParam);
}

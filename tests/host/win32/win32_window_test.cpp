/*
 * Checks the window layer: classes, handles, sizes, captions, cursors, and the way SDL events turn
 * into messages for a window procedure. Windows made by make_window share recording_procedure,
 * which notes each message in the list seen and passes what it does not answer to the default
 * handling. A close request is passed on like this, and the default handling destroys the window.
 * Some tests leave windows or a class behind, while others need to start with none, so the tests
 * rely on a process of their own each.
 */
#include "host/win32/win32_window.h"

#include "host/win32/win32_window_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What the test window procedure saw, one entry per message.
std::vector<std::string> seen;
// The window that last got WIN32_WM_DESTROY, kept because the entries in seen do not name their
// window.
Win32Window destroyedDuring = 0;

Win32Result recording_procedure(Win32Window window, unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) {
    // lParam is not recorded, so the expected lists say nothing about it.
    seen.push_back(std::to_string(message) + " " + std::to_string(wParam));
    if (message == WIN32_WM_DESTROY) {
        // Alive while it is told, but a second destroy is refused.
        EXPECT_EQ(win32_is_window(window), 1);
        EXPECT_EQ(win32_destroy_window(window), 0);
        destroyedDuring = window;
        return 0;
    }
    if (message == WIN32_WM_SETCURSOR) {
        // Returning here skips the default handling, which would bring back the class cursor. The
        // cursor left afterwards therefore tells which of the two answered.
        win32_set_cursor(WIN32_CURSOR_NONE);
        return 1;
    }
    return win32_def_window_proc(window, message, wParam, lParam);
}

Win32Window make_window() {
    Win32WindowClass windowClass = {
        0, recording_procedure, 107, WIN32_IDC_ARROW, WIN32_BLACK_BRUSH, "", "Varnok"};
    // The result is ignored on purpose: from the second call on the name is already registered and
    // the call returns 0, but the class from the first call still serves.
    win32_register_class(&windowClass);
    return win32_create_window(WIN32_WS_EX_CLIENTEDGE | WIN32_WS_EX_WINDOWEDGE, "Varnok", "Varnok",
                               0, 5, 5, 800, 600);
}

// Has to build the same text as recording_procedure, so the two formats must change together.
std::string message_text(unsigned message, std::uintptr_t wParam) {
    return std::to_string(message) + " " + std::to_string(wParam);
}

SDL_Event window_event(Win32Window window, SDL_WindowEventID id) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    // The SDL id ties the event to its window and is looked up from the live window, so a test
    // builds the event before it destroys the window.
    event.window.windowID = SDL_GetWindowID(win32_window_sdl(window));
    return event;
}

TEST(Win32Window, ClassesAreRegisteredOnce) {
    Win32WindowClass windowClass = {
        0, recording_procedure, 107, WIN32_IDC_ARROW, WIN32_BLACK_BRUSH, nullptr, "Varnok"};
    EXPECT_GT(win32_register_class(&windowClass), 0);
    EXPECT_EQ(win32_register_class(&windowClass), 0);
    Win32WindowClass noProcedure = windowClass;
    noProcedure.procedure = nullptr;
    // A name not yet taken, so that the null procedure is the only reason for the refusal.
    noProcedure.className = "Other";
    EXPECT_EQ(win32_register_class(&noProcedure), 0);
    EXPECT_EQ(win32_register_class(nullptr), 0);
    // A class name that was never registered gives the null handle 0.
    EXPECT_EQ(win32_create_window(0, "Unknown", "x", 0, 0, 0, 10, 10), 0u);
}

TEST(Win32Window, SizeIsTheClientAreaAndCaptionIsKept) {
    Win32Window window = make_window();
    ASSERT_NE(window, 0u);
    win32_show_window(window, WIN32_SW_SHOWNORMAL);
    Win32Rect client{};
    ASSERT_EQ(win32_get_client_rect(window, &client), 1);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    Win32Rect outer{};
    ASSERT_EQ(win32_get_window_rect(window, &outer), 1);
    // The outer width equals the client width, so the edge styles that make_window asks for add
    // nothing to it.
    EXPECT_EQ(outer.right - outer.left, 800);
    char caption[8];
    // The result counts characters without the terminator: six letters, which fit the 8 bytes with
    // it.
    EXPECT_EQ(win32_get_window_text(window, caption, sizeof(caption)), 6);
    EXPECT_STREQ(caption, "Varnok");
    // A size of 4 leaves room for three letters and the terminator, so the caption is cut to
    // "Var".
    EXPECT_EQ(win32_get_window_text(window, caption, 4), 3);
    EXPECT_STREQ(caption, "Var");
}

TEST(Win32Window, CloseRequestDestroysThroughTheProcedure) {
    Win32Window window = make_window();
    ASSERT_NE(window, 0u);
    SDL_Event close = window_event(window, SDL_WINDOWEVENT_CLOSE);
    seen.clear();
    EXPECT_EQ(win32_window_handle_event(&close), 1);
    // The procedure does not answer the close message itself. The default handling destroys the
    // window, and that sends the destroy message before win32_window_handle_event returns.
    std::vector<std::string> expected = {message_text(WIN32_WM_CLOSE, 0),
                                         message_text(WIN32_WM_DESTROY, 0)};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(destroyedDuring, window);
    EXPECT_EQ(win32_is_window(window), 0);
    // A dead window answers FALSE and nothing else.
    EXPECT_EQ(win32_destroy_window(window), 0);
    Win32Rect rect{};
    EXPECT_EQ(win32_get_client_rect(window, &rect), 0);
    EXPECT_EQ(win32_send_message(window, WIN32_WM_CLOSE, 0, 0), 0);
    // The event still carries the SDL id of the destroyed window, so it finds no window and is
    // reported as not handled.
    EXPECT_EQ(win32_window_handle_event(&close), 0);
    // A new window never takes the old handle.
    Win32Window next = make_window();
    EXPECT_NE(next, window);
    EXPECT_EQ(win32_is_window(window), 0);
}

TEST(Win32Window, FocusPointerAndSystemCommandsBecomeMessages) {
    Win32Window window = make_window();
    ASSERT_NE(window, 0u);
    seen.clear();
    SDL_Event gained = window_event(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event lost = window_event(window, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event enter = window_event(window, SDL_WINDOWEVENT_ENTER);
    win32_window_handle_event(&gained);
    win32_window_handle_event(&lost);
    // Focus changes leave the cursor alone; it is still the arrow of the window class.
    EXPECT_EQ(win32_get_cursor(), WIN32_IDC_ARROW);
    // The pointer entering sends WIN32_WM_SETCURSOR with the window as wParam, and
    // recording_procedure answers it by hiding the cursor.
    win32_window_handle_event(&enter);
    EXPECT_EQ(win32_get_cursor(), WIN32_CURSOR_NONE);
    std::vector<std::string> expected = {message_text(WIN32_WM_ACTIVATEAPP, 1),
                                         message_text(WIN32_WM_ACTIVATEAPP, 0),
                                         message_text(WIN32_WM_SETCURSOR, window)};
    EXPECT_EQ(seen, expected);

    // The default handling of the cursor message shows the class cursor again.
    win32_def_window_proc(window, WIN32_WM_SETCURSOR, window, 1);
    EXPECT_EQ(win32_get_cursor(), WIN32_IDC_ARROW);
    // Moving and sizing do nothing by default; closing does.
    for (unsigned command : {WIN32_SC_MOVE, WIN32_SC_SIZE, WIN32_SC_MONITORPOWER}) {
        EXPECT_EQ(win32_def_window_proc(window, WIN32_WM_SYSCOMMAND, command, 0), 0);
        EXPECT_EQ(win32_is_window(window), 1);
    }
    // The default handling is called directly, and the close command still ends with the window
    // destroyed.
    win32_def_window_proc(window, WIN32_WM_SYSCOMMAND, WIN32_SC_CLOSE, 0);
    EXPECT_EQ(win32_is_window(window), 0);

    SDL_Event key;
    SDL_zero(key);
    key.type = SDL_KEYDOWN;
    EXPECT_EQ(win32_window_handle_event(&key), 0); // input is not the window's
}

// Through the message pump: the window system's close request and a posted
// message reach the window procedure.
TEST(Win32Window, PumpedEventsAndPostedMessagesReachTheProcedure) {
    Win32Window window = make_window();
    ASSERT_NE(window, 0u);
    seen.clear();
    // Posted before the close event, because once the window is destroyed its procedure could no
    // longer receive it.
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 100, 7, 0), 0);
    SDL_Event close = window_event(window, SDL_WINDOWEVENT_CLOSE);
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    Win32Message message;
    while (win32_peek_message(&message) != 0) {
        win32_dispatch_message(&message);
    }
    // 1124 is WIN32_WM_USER + 100 with WIN32_WM_USER at 1024; the plain number pins that value as
    // well.
    std::vector<std::string> expected = {message_text(1124, 7), message_text(WIN32_WM_CLOSE, 0),
                                         message_text(WIN32_WM_DESTROY, 0)};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(win32_is_window(window), 0);
}

TEST(Win32Window, AtMostEightWindowsLive) {
    std::vector<Win32Window> windows;
    for (int i = 0; i < 8; ++i) {
        windows.push_back(make_window());
        ASSERT_NE(windows.back(), 0u);
    }
    // With eight windows alive the ninth creation fails and gives 0.
    EXPECT_EQ(make_window(), 0u);
    // A window from the middle is destroyed, so the place it frees has to be found again wherever
    // it lies.
    win32_destroy_window(windows[3]);
    EXPECT_NE(make_window(), 0u);
}

// The game window is the oldest live one, whose procedure the pump feeds.
TEST(Win32Window, GameWindowIsTheOldestLiveWindow) {
    EXPECT_EQ(win32_get_game_window(), 0u);
    Win32Window first = make_window();
    Win32Window second = make_window();
    ASSERT_NE(second, 0u);
    EXPECT_EQ(win32_get_game_window(), first);
    // The second window moves up as soon as the older one is gone, and with no window left the
    // answer is 0 again.
    win32_destroy_window(first);
    EXPECT_EQ(win32_get_game_window(), second);
    win32_destroy_window(second);
    EXPECT_EQ(win32_get_game_window(), 0u);
}

} // namespace

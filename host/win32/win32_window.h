#pragma once

#include "host/win32/win32_message_pump.h"

#include <cstdint>

// The game window, in place of the Win32 window: window classes with their
// window procedure, creation, showing, focus, size queries, destruction and
// message sending. Backed by SDL windows (always able to carry an OpenGL
// context). Game thread only.
//
// The message pump reaches the procedures: window events of our windows are
// turned into messages to their window's procedure, and the messages the
// pump hands to its window handler (posted messages such as WIN32_WM_USER +
// 100, input messages) go to the procedure of the oldest live window, which
// the first window creation installs as that handler.
//
// A window's size is its client area: the size asked for at creation is the
// drawable size, and the window rectangle is its position plus that size.
// Handles are never reused, so a handle of a destroyed window stays dead.

// A window handle; 0 is no window.
using Win32Window = std::uint32_t;

// The answer of a window procedure.
using Win32Result = std::intptr_t;

using Win32WindowProcedure = Win32Result (*)(Win32Window window, unsigned message,
                                             std::uintptr_t wParam, std::intptr_t lParam);

// Window messages the window procedure receives besides those of the message
// pump (host/win32/win32_message_pump.h: WIN32_WM_CLOSE, WIN32_WM_SIZE,
// WIN32_WM_ACTIVATEAPP, input messages, WIN32_WM_USER and above).
enum Win32WindowMessage : unsigned {
    WIN32_WM_DESTROY = 0x0002,    // sent by win32_destroy_window while the window still exists
    WIN32_WM_SETCURSOR = 0x0020,  // the pointer entered the window; wParam: the window
    WIN32_WM_SYSCOMMAND = 0x0112, // wParam: one of the WIN32_SC_ commands
};

// Commands of WIN32_WM_SYSCOMMAND.
enum Win32SystemCommand : unsigned {
    WIN32_SC_SIZE = 0xF000,
    WIN32_SC_MOVE = 0xF010,
    WIN32_SC_MINIMIZE = 0xF020,
    WIN32_SC_MAXIMIZE = 0xF030,
    WIN32_SC_CLOSE = 0xF060,
    WIN32_SC_RESTORE = 0xF120,
    WIN32_SC_MONITORPOWER = 0xF170,
};

// Extended window styles. WIN32_WS_EX_TOPMOST marks a full-screen window: it is
// made without decoration.
enum Win32WindowStyle : std::uint32_t {
    WIN32_WS_OVERLAPPED = 0x0,
    WIN32_WS_EX_TOPMOST = 0x8,
    WIN32_WS_EX_WINDOWEDGE = 0x100,
    WIN32_WS_EX_CLIENTEDGE = 0x200,
};

// Show commands.
enum Win32ShowCommand : int {
    WIN32_SW_HIDE = 0,
    WIN32_SW_SHOWNORMAL = 1,
    WIN32_SW_SHOWMINIMIZED = 2,
    WIN32_SW_SHOWMAXIMIZED = 3,
    WIN32_SW_SHOW = 5,
    WIN32_SW_MINIMIZE = 6,
    WIN32_SW_RESTORE = 9,
};

// Cursors: none, or the standard arrow.
enum Win32Cursor : std::uint32_t {
    WIN32_CURSOR_NONE = 0,
    WIN32_IDC_ARROW = 32512,
};

// Stock brushes a class may name as its background.
enum Win32StockBrush : int {
    WIN32_WHITE_BRUSH = 0,
    WIN32_BLACK_BRUSH = 4,
};

// A window class. The name is copied (up to 63 characters); the icon is a
// resource number of the program (kept, not shown: the program carries no
// icon resources).
struct Win32WindowClass {
    std::uint32_t style;
    Win32WindowProcedure procedure;
    int icon;
    Win32Cursor cursor;
    int background;
    const char* menuName;
    const char* className;
};

struct Win32Rect {
    int left;
    int top;
    int right;
    int bottom;
};

// Registers a class. Result: its atom (1 or more), or 0 when the record, its
// name or its procedure is missing, a class of that name exists already (the
// first one stays), or the table of 16 classes is full.
int win32_register_class(const Win32WindowClass* windowClass);

// Creates a hidden window of a registered class at (x, y) with a client area
// of width x height (sizes below 1 count as 1). Result: the handle, or 0 when
// the class is unknown, 8 windows exist already or the window system refuses.
Win32Window win32_create_window(std::uint32_t extendedStyle, const char* className,
                                const char* caption, std::uint32_t style, int x, int y, int width,
                                int height);

// Shows or hides the window. Result: 1 when it was visible before, 0 when not
// (or when the window is dead).
int win32_show_window(Win32Window window, int command);

// Gives the window the input focus. Result: the window that had it, or 0.
Win32Window win32_set_focus(Win32Window window);

// The window that has the input focus, or 0.
Win32Window win32_get_focus();

// The client rectangle: (0, 0) to the client size. Result 1, or 0 for a dead
// window (rectangle untouched).
int win32_get_client_rect(Win32Window window, Win32Rect* rect);

// The window rectangle on the screen: its position and client size. Result as above.
int win32_get_window_rect(Win32Window window, Win32Rect* rect);

// The game window: the oldest live window, whose procedure receives what the
// message pump dispatches. 0 when no window exists.
Win32Window win32_get_game_window();

// 1 while the window exists (also during its WIN32_WM_DESTROY), else 0.
int win32_is_window(Win32Window window);

// The window's caption into text (cut to size - 1 characters). Result: the
// length written, 0 for a dead window.
int win32_get_window_text(Win32Window window, char* text, int size);

// Sends WIN32_WM_DESTROY to the window's procedure, then destroys the window.
// Result: 1, or 0 when the window is dead or already being destroyed.
int win32_destroy_window(Win32Window window);

// Calls the window's procedure with the message and gives its answer; 0 for a
// dead window.
Win32Result win32_send_message(Win32Window window, unsigned message, std::uintptr_t wParam,
                               std::intptr_t lParam);

// The default handling: WIN32_WM_CLOSE destroys the window; WIN32_WM_SETCURSOR
// shows the class cursor; WIN32_WM_SYSCOMMAND closes, minimises, maximises or
// restores (the interactive size and move commands and the monitor power
// command do nothing here); everything else answers 0.
Win32Result win32_def_window_proc(Win32Window window, unsigned message, std::uintptr_t wParam,
                                  std::intptr_t lParam);

// Sets the cursor shown over the game's windows (WIN32_CURSOR_NONE hides it).
// Result: the cursor set before.
Win32Cursor win32_set_cursor(Win32Cursor cursor);

// The cursor now set.
Win32Cursor win32_get_cursor();

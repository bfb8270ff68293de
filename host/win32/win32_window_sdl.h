#pragma once

#include "host/win32/win32_window.h"

// The window layer's meeting points with the rest of the host layer.

struct SDL_Window;
union SDL_Event;

// The SDL window behind a handle, or null when the window is dead. The device
// asks again on every use rather than keeping the pointer.
SDL_Window* win32_window_sdl(Win32Window window);

// Turns one SDL window event into window messages: a close request becomes
// WIN32_WM_CLOSE, focus gained or lost WIN32_WM_ACTIVATEAPP (1 or 0), the pointer
// entering WIN32_WM_SETCURSOR, a size change WIN32_WM_SIZE. Called by the
// message pump for each window event it dispatches. Result: 1 when the event
// belonged to one of our windows, else 0 (input and other events are not the
// window layer's).
int win32_window_handle_event(const SDL_Event* event);

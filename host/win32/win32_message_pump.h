#pragma once

#include <cstdint>

// The window message queue of the game thread, in place of the Win32 queue and
// backed by SDL's event queue. The SDL event subsystem is started here on first
// use. Messages are taken one at a time, so everything behind a quit message
// stays queued. Keyboard translation needs no step of its own: SDL sends its
// own text-input events, which arrive as WIN32_WM_CHAR messages.

// Message codes, as the window handler sees them.
enum Win32MessageCode : unsigned {
    WIN32_WM_NULL = 0x0000,
    WIN32_WM_SIZE = 0x0005,        // lParam: width | height << 16
    WIN32_WM_CLOSE = 0x0010,       // the window's close button
    WIN32_WM_QUIT = 0x0012,        // never dispatched: it ends the pump
    WIN32_WM_ACTIVATEAPP = 0x001C, // wParam: 1 focus gained, 0 lost
    WIN32_WM_KEYDOWN = 0x0100,     // wParam: SDL key code; lParam: scan code << 16, bit 30 repeat
    WIN32_WM_KEYUP = 0x0101,
    WIN32_WM_CHAR = 0x0102,      // wParam: one Unicode code point of typed text
    WIN32_WM_MOUSEMOVE = 0x0200, // lParam: x | y << 16 (16 bits each)
    WIN32_WM_LBUTTONDOWN = 0x0201,
    WIN32_WM_LBUTTONUP = 0x0202,
    WIN32_WM_RBUTTONDOWN = 0x0204,
    WIN32_WM_RBUTTONUP = 0x0205,
    WIN32_WM_MBUTTONDOWN = 0x0207,
    WIN32_WM_MBUTTONUP = 0x0208,
    WIN32_WM_MOUSEWHEEL = 0x020A, // wParam: wheel steps * 120 << 16 (signed)
    WIN32_WM_USER = 0x0400,       // WIN32_WM_USER and above: posted with win32_post_message
};

// The window procedure of the game window; its result is the message's answer.
using Win32WindowHandler = std::intptr_t (*)(unsigned message, std::uintptr_t wParam,
                                             std::intptr_t lParam);

// One waiting event, as taken from the queue. message is WIN32_WM_QUIT for the
// quit message; what the other events become is decided when they are dispatched.
struct Win32Message {
    unsigned message;
    alignas(8) unsigned char event[64]; // the host event, opaque to the caller
};

// Registers the window procedure (the renderer does, once its window exists);
// null unregisters. Messages dispatched without a handler are dropped.
void win32_set_window_handler(Win32WindowHandler handler);

// Takes the next waiting message into message: 1 when there was one, 0 when the
// queue is empty (message untouched). Key events taken here keep the
// asynchronous key state (host/win32/win32_key_state.h). Game thread only.
int win32_peek_message(Win32Message* message);

// Hands a message taken by win32_peek_message to the window handler, as one or
// more window messages (typed text gives one WIN32_WM_CHAR per character).
// Keyboard, mouse, text and focus events are first copied for the input layer
// (host/dinput/dinput_event_queue.h), which reads them at its next poll.
// Events without a window meaning are dropped. Game thread only.
void win32_dispatch_message(const Win32Message* message);

// Queues a message for the window handler (message WIN32_WM_USER or above; a
// lower code is refused with -1). Result 0, or -2 when the queue refuses it.
// Any thread.
int win32_post_message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Queues the quit message. Result 0, or -2 when the queue refuses it. Any thread.
int win32_post_quit_message();

// Counts one frame of the message pump; the call that reaches the frame count of
// the setting VARNOK_FRAMES (unset or 0: never) queues the quit message, so that
// very pump finds it. Game thread only.
void win32_count_frame();

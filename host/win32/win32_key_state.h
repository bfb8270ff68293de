#pragma once

// The asynchronous key state: whether a key is held down now, whatever the
// window handler has seen. A key counts as held from the key-down event the
// message pump takes until its key-up (events pushed into the queue count as
// typed ones), or while SDL's own keyboard state has it down. A focus change
// of a window forgets the keys held by events. Game thread only.

#include <cstdint>

union SDL_Event;

// Keys by the code the pump gives WIN32_WM_KEYDOWN (SDL key codes).
enum Win32KeyCode : std::uint32_t {
    WIN32_KEY_ESCAPE = 0x1B,
};

// 1 while the key is held down, else 0.
int win32_get_async_key_state(std::uint32_t key);

// Notes the key and focus events among what the pump takes (every event
// win32_peek_message hands out).
void win32_key_state_note(const SDL_Event* event);

// Forgets every key held by events.
void win32_key_state_clear();

#include "host/win32/win32_key_state.h"

#include "host/win32/win32_message_pump.h"
#include "tests/host/win32/KeyEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

void push_focus(Uint8 what) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    SDL_PushEvent(&event);
}

// Takes every waiting message without dispatching it.
void take_all() {
    Win32Message message;
    while (win32_peek_message(&message) != 0) {
    }
}

} // namespace

// Keys are held from the key-down the pump takes to their key-up, whether the
// events were typed or pushed; a key still waiting in the queue is not held yet.
TEST(Win32KeyState, KeysAreHeldFromTheirTakenKeyDownToTheirKeyUp) {
    take_all();
    EXPECT_EQ(win32_get_async_key_state(WIN32_KEY_ESCAPE), 0);
    push_key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    push_key_event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    EXPECT_EQ(win32_get_async_key_state(WIN32_KEY_ESCAPE), 0);
    take_all();
    EXPECT_EQ(win32_get_async_key_state(WIN32_KEY_ESCAPE), 1);
    EXPECT_EQ(win32_get_async_key_state(SDLK_a), 1);
    EXPECT_EQ(win32_get_async_key_state(SDLK_b), 0);
    // A repeated key-down changes nothing; the key-up releases it.
    push_key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    push_key_event(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    take_all();
    EXPECT_EQ(win32_get_async_key_state(WIN32_KEY_ESCAPE), 0);
    EXPECT_EQ(win32_get_async_key_state(SDLK_a), 1);
    // A focus change forgets what events held.
    push_focus(SDL_WINDOWEVENT_FOCUS_LOST);
    take_all();
    EXPECT_EQ(win32_get_async_key_state(SDLK_a), 0);
    push_key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    take_all();
    win32_key_state_clear();
    EXPECT_EQ(win32_get_async_key_state(WIN32_KEY_ESCAPE), 0);
    EXPECT_EQ(win32_get_async_key_state(0), 0);
}

// More keys than the table holds: the first ones stay held, nothing breaks.
TEST(Win32KeyState, ManyKeysAtOnce) {
    take_all();
    for (int i = 0; i < 40; ++i) {
        push_key_event(SDL_KEYDOWN, SDLK_a + i, SDL_SCANCODE_UNKNOWN);
    }
    take_all();
    EXPECT_EQ(win32_get_async_key_state(SDLK_a), 1);
    EXPECT_EQ(win32_get_async_key_state(SDLK_a + 31), 1);
    for (int i = 0; i < 40; ++i) {
        push_key_event(SDL_KEYUP, SDLK_a + i, SDL_SCANCODE_UNKNOWN);
    }
    take_all();
    EXPECT_EQ(win32_get_async_key_state(SDLK_a), 0);
    EXPECT_EQ(win32_get_async_key_state(SDLK_a + 31), 0);
}

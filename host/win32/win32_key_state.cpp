/*
 * Answers key queries from two sources: first a small table kept from the events noted, then SDL's
 * keyboard array. Noting an event adds, removes or clears table entries, and a query changes
 * nothing.
 */
#include "host/win32/win32_key_state.h"

#include <SDL.h>

namespace {

constexpr int kHeldCapacity = 32;

// The keys down by the events taken, in no order; 0 marks a free entry.
std::uint32_t held[kHeldCapacity] = {};

// Also finds a free entry when given 0, so callers with a real key must rule out 0 first.
int find(std::uint32_t key) {
    for (int i = 0; i < kHeldCapacity; ++i) {
        if (held[i] == key) {
            return i;
        }
    }
    return -1;
}

} // namespace

int win32_get_async_key_state(std::uint32_t key) {
    if (key != 0 && find(key) >= 0) {
        return 1;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    SDL_Scancode scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(key));
    // The code must lie within the array SDL returned; a key without a scancode counts as up.
    return state != nullptr && scancode > SDL_SCANCODE_UNKNOWN && scancode < count &&
                   state[scancode] != 0
               ? 1
               : 0;
}

void win32_key_state_note(const SDL_Event* event) {
    if (event == nullptr) {
        return;
    }
    if (event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                           event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
        win32_key_state_clear();
        return;
    }
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) {
        return;
    }
    auto key = static_cast<std::uint32_t>(event->key.keysym.sym);
    if (key == 0) {
        return;
    }
    int at = find(key);
    if (event->type == SDL_KEYUP) {
        // A key has at most one entry, because repeated key-downs add none, so one key-up forgets
        // it.
        if (at >= 0) {
            held[at] = 0;
        }
    } else if (at < 0) {
        int free = find(0);
        // With all 32 entries taken the key is not noted, and queries for it rest on SDL's array
        // alone.
        if (free >= 0) {
            held[free] = key;
        }
    }
}

void win32_key_state_clear() {
    for (std::uint32_t& key : held) {
        key = 0;
    }
}

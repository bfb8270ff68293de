/*
 * Funnels SDL events through apply(), which updates one shared EventState and calls the watching
 * devices. dinput_events_take() drives it, emptying the hand-over queue first and SDL's own queue
 * after. The getters show the state as of the last take, so a caller that wants current values
 * takes first and reads afterwards. Nothing here locks the state.
 */
#include "host/dinput/dinput_events.h"

#include "host/dinput/DirectInputDevice8.h"
#include "host/dinput/dinput_event_queue.h"
#include "host/dinput/dinput_key_codes.h"
#include "host/host_utf8.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct EventState {
    bool open = false;
    bool foreground = true;
    std::uint8_t keys[256] = {};
    std::uint8_t buttons[4] = {};
    std::vector<DirectInputDevice8*> watching;
};

EventState state;

int button_index(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

void apply(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = event.type == SDL_KEYDOWN;
        int code = dinput_key_code(event.key.keysym.scancode);
        // A key without a code has no byte to set, but the devices below still hear of it, with
        // code -1.
        if (code >= 0) {
            state.keys[code] = down ? 0x80 : 0;
        }
        for (DirectInputDevice8* device : state.watching) {
            device->keyEvent(code, down, event.key.repeat != 0, event.key.timestamp);
        }
        break;
    }
    case SDL_TEXTINPUT: {
        unsigned character = 0;
        if (host_utf8_next(event.text.text, &character) > 0) {
            for (DirectInputDevice8* device : state.watching) {
                device->textEvent(character);
            }
        }
        break;
    }
    case SDL_MOUSEMOTION:
        for (DirectInputDevice8* device : state.watching) {
            device->mouseMoved(event.motion.xrel, event.motion.yrel, 0);
        }
        break;
    case SDL_MOUSEWHEEL: {
        int steps =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        // The product is formed in 64 bits because it can pass the range of int: 20,000,000 steps
        // give 2,400,000,000, which is clamped to 2147483647. An ordinary flipped event with y =
        // -2 gives 2 steps and so 240 counts.
        int counts = static_cast<int>(
            std::clamp(static_cast<long long>(steps) * 120, -2147483647LL, 2147483647LL));
        for (DirectInputDevice8* device : state.watching) {
            device->mouseMoved(0, 0, counts);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int index = button_index(event.button.button);
        // Buttons without a byte, such as the second extra one, are ignored. Button changes are
        // not passed to the devices; they show only in the state bytes.
        if (index >= 0) {
            state.buttons[index] = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            state.foreground = true;
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            state.foreground = false;
            for (DirectInputDevice8* device : state.watching) {
                device->focusLost();
            }
        }
        break;
    default:
        break;
    }
}

} // namespace

void dinput_events_open() {
    state.open = true;
    state.foreground = true;
    // A key or button still down at the last close would otherwise read as held after reopening,
    // since its release may never have been taken.
    std::memset(state.keys, 0, sizeof(state.keys));
    std::memset(state.buttons, 0, sizeof(state.buttons));
    dinput_event_queue_set_open(1);
}

void dinput_events_close() {
    dinput_event_queue_set_open(0);
    state.open = false;
}

void dinput_events_watch(DirectInputDevice8* device) {
    // The list holds plain pointers and does not check for duplicates: a device added twice gets
    // each event twice, and one unwatch removes both entries. A device must be unwatched before it
    // is destroyed, or apply() would call through a dangling pointer.
    state.watching.push_back(device);
}

void dinput_events_unwatch(DirectInputDevice8* device) {
    state.watching.erase(std::remove(state.watching.begin(), state.watching.end(), device),
                         state.watching.end());
}

void dinput_events_take() {
    if (!state.open) {
        return;
    }
    SDL_Event event;
    // These events had already left SDL's queue when they were handed over, so they are applied
    // before those still waiting there.
    while (dinput_event_queue_pop(&event) != 0) {
        apply(event);
    }
    // One range from the first keyboard to the last mouse event keeps their
    // order; the other events of that range (text editing, key map changes)
    // mean nothing to the window either.
    SDL_Event batch[32];
    int taken;
    // SDL_GETEVENT removes what it returns, so the loop runs until nothing is left or SDL reports
    // an error. With 70 events waiting the turns take 32, 32 and 6.
    while ((taken = SDL_PeepEvents(batch, 32, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL)) > 0) {
        for (int i = 0; i < taken; ++i) {
            apply(batch[i]);
        }
    }
}

bool dinput_events_foreground() {
    return state.foreground;
}

const std::uint8_t* dinput_events_keys() {
    // This is the live array, not a copy: its bytes change with the next take or open.
    return state.keys;
}

const std::uint8_t* dinput_events_mouse_buttons() {
    return state.buttons;
}

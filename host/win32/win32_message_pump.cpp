/*
 * Carries events from SDL's queue to the registered window handler in two steps. A peek takes one
 * event and keeps its raw bytes in the message; a dispatch restores the event, copies input to the
 * input layer's queue and turns the rest into handler calls. Posted messages are packed into SDL
 * user events, so they wait in the same queue as real input and keep their order among it. Quit is
 * recognised at the peek, and the dispatch has no case for it.
 */
#include "host/win32/win32_message_pump.h"

#include "host/dinput/dinput_event_queue.h"
#include "host/host_env.h"
#include "host/host_utf8.h"
#include "host/win32/win32_key_state.h"
#include "host/win32/win32_window_sdl.h"

#include <SDL.h>
#include <atomic>
#include <cstring>
#include <mutex>

// The event crosses from peek to dispatch by memcpy in both directions, so a larger SDL event
// would run past the 64-byte buffer.
static_assert(sizeof(SDL_Event) <= sizeof(Win32Message::event), "an SDL event must fit");

namespace {

std::atomic<Win32WindowHandler> window_handler{nullptr};
int frames_pumped = 0;

// The event subsystem, started once by whichever thread first needs it.
bool events_ready() {
    static std::once_flag once;
    static bool ready = false;
    // Threads that arrive during the first start wait here for its result. A failed start is
    // remembered and not tried again.
    std::call_once(once, [] { ready = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; });
    return ready;
}

void send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Loaded once, so the null test and the call use the same pointer even if the handler is
    // changed in between.
    Win32WindowHandler handler = window_handler.load();
    if (handler != nullptr) {
        handler(message, wParam, lParam);
    }
}

// Packs x into the low and y into the high 16 bits. The masks keep a negative x out of y's half:
// (-1, 2) gives 0x0002FFFF.
std::intptr_t point_param(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<unsigned>(x) & 0xFFFFu) |
                                      ((static_cast<unsigned>(y) & 0xFFFFu) << 16));
}

// One character message per UTF-8 code point; a malformed byte stands for itself.
void send_text(const char* text) {
    unsigned code = 0;
    for (int taken = host_utf8_next(text, &code); taken > 0;
         text += taken, taken = host_utf8_next(text, &code)) {
        send(WIN32_WM_CHAR, code, 0);
    }
}

void send_button(const SDL_MouseButtonEvent& button, bool down) {
    unsigned message;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WIN32_WM_LBUTTONDOWN : WIN32_WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WIN32_WM_RBUTTONDOWN : WIN32_WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WIN32_WM_MBUTTONDOWN : WIN32_WM_MBUTTONUP;
        break;
    default:
        return;
    }
    send(message, 0, point_param(button.x, button.y));
}

// Fallback for window events the window layer did not claim; they go to the registered handler.
void send_window_event(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        send(WIN32_WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        send(WIN32_WM_SIZE, 0, point_param(window.data1, window.data2));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        send(WIN32_WM_ACTIVATEAPP, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        send(WIN32_WM_ACTIVATEAPP, 0, 0);
        break;
    default:
        break;
    }
}

} // namespace

void win32_set_window_handler(Win32WindowHandler handler) {
    window_handler.store(handler);
}

int win32_peek_message(Win32Message* message) {
    if (message == nullptr || !events_ready()) {
        return 0;
    }
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) {
        return 0;
    }
    // Noted at the peek, so the key state is current before the message is dispatched, and even if
    // it never is.
    win32_key_state_note(&event);
    message->message = event.type == SDL_QUIT ? WIN32_WM_QUIT : WIN32_WM_NULL;
    std::memcpy(message->event, &event, sizeof(event));
    return 1;
}

void win32_dispatch_message(const Win32Message* message) {
    if (message == nullptr) {
        return;
    }
    SDL_Event event;
    std::memcpy(&event, message->event, sizeof(event));
    // The input layer reads keyboard, mouse, text and focus events at its next
    // poll, in the order they came; the window sees them as messages as well.
    if (dinput_is_input_event(&event) != 0) {
        dinput_event_queue_push(&event);
    }
    switch (event.type) {
    case SDL_USEREVENT:
        // Undoes the packing of win32_post_message: code, data1 and data2 are message, wParam and
        // lParam.
        send(static_cast<unsigned>(event.user.code),
             reinterpret_cast<std::uintptr_t>(event.user.data1),
             reinterpret_cast<std::intptr_t>(event.user.data2));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Scan code 4 on a repeat gives lParam 0x40040000.
        send(event.type == SDL_KEYDOWN ? WIN32_WM_KEYDOWN : WIN32_WM_KEYUP,
             static_cast<std::uintptr_t>(static_cast<unsigned>(event.key.keysym.sym)),
             static_cast<std::intptr_t>((static_cast<unsigned>(event.key.keysym.scancode) << 16) |
                                        (event.key.repeat != 0 ? 1u << 30 : 0u)));
        break;
    case SDL_TEXTINPUT:
        send_text(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        send(WIN32_WM_MOUSEMOVE, 0, point_param(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        send_button(event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        // One step down is -120, which shifts to 0xFF880000; the upper 16 bits read as signed give
        // -120 again.
        send(WIN32_WM_MOUSEWHEEL,
             static_cast<std::uintptr_t>(static_cast<unsigned>(event.wheel.y * 120) << 16), 0);
        break;
    case SDL_WINDOWEVENT:
        // Events of the window layer's windows go to their own window procedure.
        if (win32_window_handle_event(&event) == 0) {
            send_window_event(event.window);
        }
        break;
    default:
        break;
    }
}

int win32_post_message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // The upper bound exists because SDL's user code is a signed 32-bit field; a larger message
    // would turn negative there.
    if (message < WIN32_WM_USER || message > 0x7FFFFFFFu) {
        return -1;
    }
    if (!events_ready()) {
        return -2;
    }
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_USEREVENT;
    event.user.code = static_cast<Sint32>(message);
    event.user.data1 = reinterpret_cast<void*>(wParam);
    event.user.data2 = reinterpret_cast<void*>(lParam);
    // SDL_PushEvent gives 1 on success, 0 when an event filter drops the event and a negative
    // value on error; the last two both become -2.
    return SDL_PushEvent(&event) == 1 ? 0 : -2;
}

int win32_post_quit_message() {
    if (!events_ready()) {
        return -2;
    }
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    return SDL_PushEvent(&event) == 1 ? 0 : -2;
}

void win32_count_frame() {
    int limit = host_env_int("VARNOK_FRAMES", 0);
    ++frames_pumped;
    // Equality, not "at least", makes the quit go out once: with a limit of 3 the third call
    // queues it and the fourth does not.
    if (limit > 0 && frames_pumped == limit) {
        win32_post_quit_message();
    }
}

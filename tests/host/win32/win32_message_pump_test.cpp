/*
 * Puts SDL events and posted messages into the queue and checks which window messages the pump
 * makes of them. Messages are peeked one at a time and dispatched to the handler record, which
 * appends them to the shared list sent for the test to compare. The tests clear that list before
 * they start a case, and those that set the handler remove it at their end. The event builders
 * zero the whole SDL event first, so fields a case does not name are 0.
 */
#include "host/win32/win32_message_pump.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One call of the handler. The defaulted comparison covers all three values, so whole lists of
// calls can be compared.
struct Sent {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool operator==(const Sent&) const = default;
};

// The handler has no context argument, so the calls it gets are kept in this global.
std::vector<Sent> sent;

std::intptr_t record(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    sent.push_back(Sent{message, wParam, lParam});
    return 0;
}

// Dispatches every waiting message; the number of quit messages met.
int drain() {
    int quits = 0;
    Win32Message message;
    while (win32_peek_message(&message) != 0) {
        // A quit message is counted and not dispatched, so it does not show up in sent. The loop
        // goes on after it until the queue is empty.
        if (message.message == WIN32_WM_QUIT) {
            ++quits;
        } else {
            win32_dispatch_message(&message);
        }
    }
    return quits;
}

SDL_Event key_event(Uint32 type, SDL_Keycode key, SDL_Scancode scan, Uint8 repeat) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scan;
    // Nonzero marks a key-down sent because the key is being held; the pump turns it into bit 30
    // of lParam.
    event.key.repeat = repeat;
    return event;
}

SDL_Event text_event(const char* text) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    // At most all but the last byte is copied, and that byte is already 0, so a longer text is cut
    // but still terminated.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

SDL_Event button_event(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// For a size change data1 is the new width and data2 the new height; other window events here
// leave both at 0.
SDL_Event window_event(Uint8 what, int data1, int data2) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

SDL_Event motion_event(int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// For events where the type alone matters, such as SDL_QUIT.
SDL_Event typed_event(Uint32 type) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    return event;
}

struct EventRow {
    const char* what;
    SDL_Event event;
    // Empty for an event that must not produce a message.
    std::vector<Sent> expected;
};

} // namespace

TEST(Win32MessagePump, HostEventsBecomeWindowMessages) {
    drain(); // starts the event subsystem and empties the queue
    // lParam packs two values of 16 bits. Mouse and size messages hold the first in the low half
    // and the second in the high half, so 640, 480 becomes 640 + 480 * 65536 = 31457920. Key
    // messages hold the scan code from bit 16 on.
    const EventRow rows[] = {
        {"key down",
         key_event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0),
         {{WIN32_WM_KEYDOWN, SDLK_a, SDL_SCANCODE_A << 16}}},
        {"key repeat",
         key_event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 1),
         {{WIN32_WM_KEYDOWN, SDLK_a, (SDL_SCANCODE_A << 16) | (1 << 30)}}},
        {"key up",
         key_event(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0),
         {{WIN32_WM_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN << 16}}},
        {"typed text, one message per character",
         text_event("a\xC3\xA9\xE2\x82\xAC"),
         {{WIN32_WM_CHAR, 'a', 0}, {WIN32_WM_CHAR, 0xE9, 0}, {WIN32_WM_CHAR, 0x20AC, 0}}},
        {"malformed text byte stands for itself",
         text_event("\xC3z"),
         {{WIN32_WM_CHAR, 0xC3, 0}, {WIN32_WM_CHAR, 'z', 0}}},
        {"mouse motion", motion_event(640, 480), {{WIN32_WM_MOUSEMOVE, 0, 640 | (480 << 16)}}},
        {"right button",
         button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3, 4),
         {{WIN32_WM_RBUTTONDOWN, 0, 3 | (4 << 16)}}},
        {"close button", window_event(SDL_WINDOWEVENT_CLOSE, 0, 0), {{WIN32_WM_CLOSE, 0, 0}}},
        {"resize",
         window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600),
         {{WIN32_WM_SIZE, 0, 800 | (600 << 16)}}},
        {"focus lost",
         window_event(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0),
         {{WIN32_WM_ACTIVATEAPP, 0, 0}}},
        {"no window meaning", typed_event(SDL_JOYAXISMOTION), {}},
    };
    win32_set_window_handler(record);
    for (const EventRow& row : rows) {
        sent.clear();
        // SDL_PushEvent takes a pointer to an event that is not const, and the rows are const.
        SDL_Event event = row.event;
        // 1 means the event was queued; 0 would mean that an event filter dropped it.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << row.what;
        EXPECT_EQ(drain(), 0) << row.what;
        EXPECT_EQ(sent, row.expected) << row.what;
    }
    win32_set_window_handler(nullptr);
}

TEST(Win32MessagePump, PostedMessagesKeepTheirParametersAndOrderAroundQuit) {
    win32_set_window_handler(record);
    sent.clear();
    // The negative lParam shows that the sign survives the way through the queue.
    EXPECT_EQ(win32_post_message(WIN32_WM_USER + 100, 5, -6), 0);
    SDL_Event quit = typed_event(SDL_QUIT);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    Win32Message message;
    // The messages are peeked singly here, not with drain, to prove the order: the posted one,
    // then quit, then an empty queue.
    ASSERT_EQ(win32_peek_message(&message), 1);
    win32_dispatch_message(&message);
    ASSERT_EQ(win32_peek_message(&message), 1);
    EXPECT_EQ(message.message, static_cast<unsigned>(WIN32_WM_QUIT));
    EXPECT_EQ(win32_peek_message(&message), 0);
    EXPECT_EQ(sent, (std::vector<Sent>{{WIN32_WM_USER + 100, 5, -6}}));
    win32_set_window_handler(nullptr);
}

TEST(Win32MessagePump, PostRefusesSystemMessageCodes) {
    EXPECT_EQ(win32_post_message(WIN32_WM_CLOSE, 0, 0), -1);
    // The highest code below the user range, so the limit itself is tested and not just a code far
    // from it.
    EXPECT_EQ(win32_post_message(WIN32_WM_USER - 1, 0, 0), -1);
    // A null pointer gives 0 here, and dispatching null has to return without a message to send.
    EXPECT_EQ(win32_peek_message(nullptr), 0);
    win32_dispatch_message(nullptr);
}

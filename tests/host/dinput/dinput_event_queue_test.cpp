/*
 * Drives the input event queue through its free functions and checks the filter that picks input
 * events out of SDL's stream. Events are copied in by push and out by pop, in arrival order, and
 * the open switch decides whether a push is kept. Push answers 0 for kept, 1 for dropped while
 * closed and -1 for a null event, so callers can tell the cases apart.
 */
#include "host/dinput/dinput_event_queue.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The whole union is zeroed first because the event kinds share its storage; windowEvent has
// meaning just for SDL_WINDOWEVENT.
SDL_Event typed(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.window.event = windowEvent;
    return event;
}

TEST(DinputEventQueue, KeepsEveryEventInOrderWhileOpen) {
    dinput_event_queue_set_open(1);
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        SDL_Event event = typed(SDL_KEYDOWN);
        event.key.keysym.scancode = static_cast<SDL_Scancode>(i % 200);
        // The timestamp carries the index, which exposes a lost or swapped event; the scancode
        // repeats after 200 pushes and could not.
        event.key.timestamp = static_cast<Uint32>(i);
        ASSERT_EQ(dinput_event_queue_push(&event), 0);
    }
    EXPECT_EQ(dinput_event_queue_size(), count);
    for (int i = 0; i < count; ++i) {
        SDL_Event event;
        ASSERT_EQ(dinput_event_queue_pop(&event), 1);
        ASSERT_EQ(event.key.timestamp, static_cast<Uint32>(i));
    }
    SDL_Event event;
    EXPECT_EQ(dinput_event_queue_pop(&event), 0);
    EXPECT_EQ(dinput_event_queue_push(nullptr), -1);
    // Gives clear something to remove, since the loop above has drained the queue.
    dinput_event_queue_push(&event);
    dinput_event_queue_clear();
    EXPECT_EQ(dinput_event_queue_size(), 0);
}

TEST(DinputEventQueue, KeepsNothingWhileClosed) {
    SDL_Event event = typed(SDL_KEYDOWN);
    EXPECT_EQ(dinput_event_queue_push(&event), 1); // closed at start
    dinput_event_queue_set_open(1);
    ASSERT_EQ(dinput_event_queue_push(&event), 0);
    ASSERT_EQ(dinput_event_queue_push(&event), 0);
    // Closing also discards the two events already queued, not just later pushes.
    dinput_event_queue_set_open(0);
    EXPECT_EQ(dinput_event_queue_size(), 0);
    EXPECT_EQ(dinput_event_queue_push(&event), 1);
    EXPECT_EQ(dinput_event_queue_size(), 0);
}

TEST(DinputEventQueue, InputEventsAreKeysTextMouseAndFocus) {
    struct Row {
        SDL_Event event;
        int input;
    };
    const Row rows[] = {
        {typed(SDL_KEYDOWN), 1},
        {typed(SDL_KEYUP), 1},
        {typed(SDL_TEXTINPUT), 1},
        {typed(SDL_MOUSEMOTION), 1},
        {typed(SDL_MOUSEBUTTONDOWN), 1},
        {typed(SDL_MOUSEBUTTONUP), 1},
        {typed(SDL_MOUSEWHEEL), 1},
        {typed(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED), 1},
        {typed(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST), 1},
        {typed(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED), 0},
        {typed(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE), 0},
        {typed(SDL_TEXTEDITING), 0},
        {typed(SDL_QUIT), 0},
        {typed(SDL_USEREVENT), 0},
        {typed(SDL_JOYAXISMOTION), 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(dinput_is_input_event(&row.event), row.input) << "type " << row.event.type;
    }
    EXPECT_EQ(dinput_is_input_event(nullptr), 0);
}

} // namespace

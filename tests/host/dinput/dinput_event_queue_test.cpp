#include "host/dinput/dinput_event_queue.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(DinputEventQueue, KeepsEveryEventInOrder) {
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(i % 200);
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
    dinput_event_queue_push(&event);
    dinput_event_queue_clear();
    EXPECT_EQ(dinput_event_queue_size(), 0);
}

} // namespace

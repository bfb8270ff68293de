/*
 * Holds copies of SDL events in a first-in, first-out deque between the code that pushes them and
 * the code that pops them. One mutex guards both the deque and the open flag, and each function
 * that touches them takes it for its whole body. The queue starts closed, so a push is kept only
 * after dinput_event_queue_set_open(1).
 */
#include "host/dinput/dinput_event_queue.h"

#include <SDL.h>
#include <deque>
#include <mutex>

namespace {

std::mutex queueLock;
std::deque<SDL_Event> waiting;
bool queueOpen = false;

} // namespace

int dinput_is_input_event(const SDL_Event* event) {
    if (event == nullptr) {
        return 0;
    }
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return 1;
    case SDL_WINDOWEVENT:
        // SDL reports all window changes under one event type, so the focus changes are told apart
        // by the subtype.
        return event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                       event->window.event == SDL_WINDOWEVENT_FOCUS_LOST
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

void dinput_event_queue_set_open(int open) {
    std::lock_guard<std::mutex> hold(queueLock);
    queueOpen = open != 0;
    // Clearing under the same lock as the flag means no push can land between the two and outlive
    // the close.
    if (!queueOpen) {
        waiting.clear();
    }
}

int dinput_event_queue_push(const SDL_Event* event) {
    if (event == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> hold(queueLock);
    if (!queueOpen) {
        return 1;
    }
    waiting.push_back(*event);
    return 0;
}

int dinput_event_queue_pop(SDL_Event* event) {
    std::lock_guard<std::mutex> hold(queueLock);
    // A null target leaves the oldest event in place for the next pop.
    if (event == nullptr || waiting.empty()) {
        return 0;
    }
    *event = waiting.front();
    waiting.pop_front();
    return 1;
}

int dinput_event_queue_size() {
    std::lock_guard<std::mutex> hold(queueLock);
    return static_cast<int>(waiting.size());
}

void dinput_event_queue_clear() {
    std::lock_guard<std::mutex> hold(queueLock);
    waiting.clear();
}

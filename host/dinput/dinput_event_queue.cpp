#include "host/dinput/dinput_event_queue.h"

#include <SDL.h>
#include <deque>
#include <mutex>

namespace {

std::mutex queueLock;
std::deque<SDL_Event> waiting;

} // namespace

int dinput_event_queue_push(const SDL_Event* event) {
    if (event == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> hold(queueLock);
    waiting.push_back(*event);
    return 0;
}

int dinput_event_queue_pop(SDL_Event* event) {
    std::lock_guard<std::mutex> hold(queueLock);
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

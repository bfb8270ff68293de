/*
 * Holds queued work under a mutex until d3d_run_game_thread_work runs it, in the order queued, on
 * the thread that calls it.
 */
#include "host/d3d8/d3d8_work_queue.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex queueLock;
std::vector<std::function<void()>> waiting;

} // namespace

void d3d_queue_game_thread_work(std::function<void()> work) {
    if (!work) {
        return;
    }
    std::lock_guard<std::mutex> hold(queueLock);
    waiting.push_back(std::move(work));
}

int d3d_run_game_thread_work() {
    std::vector<std::function<void()>> taken;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        // Taking the whole list first lets the work run without the lock, so it may queue more,
        // which waits for the next run.
        taken.swap(waiting);
    }
    for (std::function<void()>& work : taken) {
        work();
    }
    return static_cast<int>(taken.size());
}

int d3d_game_thread_work_waiting() {
    std::lock_guard<std::mutex> hold(queueLock);
    return static_cast<int>(waiting.size());
}

#include "host/winmm/winmm_timer.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One timer: its thread waits on the entry's own lock, so killing one timer
// never waits for another.
struct TimerEntry {
    unsigned id = 0;
    unsigned delay = 1;
    bool periodic = false;
    WinmmTimerCallback callback = nullptr;
    std::uintptr_t user = 0;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool ended = false; // the thread has left its loop
    std::thread thread;
};

// The live timers, by id; the table lock guards the list and the id counter,
// never a callback.
std::mutex table_lock;
std::vector<std::shared_ptr<TimerEntry>> timers;
unsigned next_id = 1;

// The thread holds its own reference, so an entry killed from its own
// callback lives until the thread has left.
void run_timer(std::shared_ptr<TimerEntry> entry) {
    const auto period = std::chrono::milliseconds(entry->delay);
    auto due = Clock::now() + period;
    std::unique_lock<std::mutex> hold(entry->lock);
    while (!entry->stopping) {
        if (entry->wake.wait_until(hold, due, [&entry] { return entry->stopping; })) {
            break;
        }
        hold.unlock();
        entry->callback(entry->id, 0, entry->user, 0, 0);
        hold.lock();
        if (!entry->periodic) {
            break;
        }
        due += period;
    }
    entry->ended = true;
}

// Joins the threads of one-shot timers that have fired, so that their
// entries go (table lock held).
void reap_ended() {
    for (size_t i = 0; i < timers.size();) {
        TimerEntry& entry = *timers[i];
        bool ended = false;
        {
            std::lock_guard<std::mutex> hold(entry.lock);
            ended = entry.ended && !entry.periodic;
        }
        if (ended) {
            entry.thread.join();
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

} // namespace

unsigned winmm_time_begin_period(unsigned) {
    return WINMM_TIMERR_NOERROR;
}

unsigned winmm_time_end_period(unsigned) {
    return WINMM_TIMERR_NOERROR;
}

unsigned winmm_time_set_event(unsigned delay, unsigned, WinmmTimerCallback callback,
                              std::uintptr_t user, unsigned flags) {
    if (callback == nullptr) {
        return 0;
    }
    auto entry = std::make_shared<TimerEntry>();
    entry->delay = delay > 0 ? delay : 1;
    entry->periodic = (flags & WINMM_TIME_PERIODIC) != 0;
    entry->callback = callback;
    entry->user = user;
    std::lock_guard<std::mutex> hold(table_lock);
    reap_ended();
    entry->id = next_id++;
    if (next_id == 0) {
        next_id = 1;
    }
    try {
        entry->thread = std::thread(run_timer, entry);
    } catch (...) {
        return 0;
    }
    timers.push_back(entry);
    return entry->id;
}

unsigned winmm_time_kill_event(unsigned id) {
    std::shared_ptr<TimerEntry> entry;
    {
        std::lock_guard<std::mutex> hold(table_lock);
        for (size_t i = 0; i < timers.size(); ++i) {
            if (timers[i]->id == id) {
                entry = timers[i];
                timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    if (!entry) {
        return WINMM_TIMERR_NOCANDO;
    }
    {
        std::lock_guard<std::mutex> hold(entry->lock);
        entry->stopping = true;
    }
    entry->wake.notify_all();
    if (entry->thread.get_id() == std::this_thread::get_id()) {
        // Killed from its own callback: the thread ends when the callback
        // returns.
        entry->thread.detach();
    } else {
        entry->thread.join();
    }
    return WINMM_TIMERR_NOERROR;
}

/*
 * Exercises the multimedia timer calls against real time, with callbacks that run on a thread
 * other than the test's. Each callback leaves its findings in atomics, either in a record reached
 * through the user value or in globals, and the test polls or sleeps before reading them. The
 * sleeps are chosen as several periods of the timer, so a call that should not come has time to
 * show itself. The later tests cover the two hard cases of a kill: while a callback is under way,
 * and from inside the callback.
 */
#include "host/winmm/winmm_timer.h"

#include "tests/support/ThreadFixtures.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Written on the timer's thread and read on the test's, hence the atomics. The timer holds its
// address as the user value, so a record must outlive its timer.
struct Ticks {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    std::atomic<unsigned> lastId{0};
    std::atomic<std::uintptr_t> user{0};
};

void count_tick(unsigned id, unsigned, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
    auto* ticks = reinterpret_cast<Ticks*>(user);
    // The exchange returns the previous value: true means an earlier call has not yet reached the
    // end of this function, so two calls overlap.
    if (ticks->inside.exchange(true)) {
        ticks->overlapped = true;
    }
    ticks->lastId = id;
    ticks->user = user;
    ++ticks->calls;
    ticks->inside = false;
}

TEST(WinmmTimer, PeriodsAlwaysSucceed) {
    EXPECT_EQ(winmm_time_begin_period(500), WINMM_TIMERR_NOERROR);
    EXPECT_EQ(winmm_time_end_period(500), WINMM_TIMERR_NOERROR);
}

TEST(WinmmTimer, APeriodicTimerKeepsItsScheduleUntilKilled) {
    Ticks ticks;
    // Taken before the timer is set, so the measured time cannot come out shorter than the timer's
    // own. Ten periods of 20 ms make 200 ms, and the check below allows 1 ms less.
    auto started = Clock::now();
    unsigned id = winmm_time_set_event(20, 5, count_tick, reinterpret_cast<std::uintptr_t>(&ticks),
                                       WINMM_TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    poll_until([&] { return ticks.calls >= 10; });
    auto elapsed = Clock::now() - started;
    EXPECT_EQ(winmm_time_kill_event(id), WINMM_TIMERR_NOERROR);
    EXPECT_GE(elapsed, 200ms - 1ms); // the tenth call is due 10 periods on
    EXPECT_EQ(ticks.lastId, id);
    EXPECT_EQ(ticks.user, reinterpret_cast<std::uintptr_t>(&ticks));
    EXPECT_FALSE(ticks.overlapped);
    int calls = ticks.calls;
    // Three periods of 20 ms, so a timer still running would have raised the count.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(ticks.calls, calls); // none after the kill
    EXPECT_EQ(winmm_time_kill_event(id), WINMM_TIMERR_NOCANDO);
}

TEST(WinmmTimer, AOneShotFiresOnceAndRefusals) {
    Ticks ticks;
    unsigned id = winmm_time_set_event(5, 1, count_tick, reinterpret_cast<std::uintptr_t>(&ticks),
                                       WINMM_TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    poll_until([&] { return ticks.calls >= 1; });
    // Six times the 5 ms delay, enough for a wrongly repeated call to appear.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks.calls, 1);
    // A one-shot that has fired still holds its id, so this kill succeeds.
    EXPECT_EQ(winmm_time_kill_event(id), WINMM_TIMERR_NOERROR);
    EXPECT_EQ(winmm_time_set_event(5, 1, nullptr, 0, WINMM_TIME_PERIODIC), 0u);
    EXPECT_EQ(winmm_time_kill_event(0), WINMM_TIMERR_NOCANDO);
    // Ids are never reused.
    unsigned again = winmm_time_set_event(50, 1, count_tick, 0, WINMM_TIME_ONESHOT);
    EXPECT_GT(again, id);
    EXPECT_EQ(winmm_time_kill_event(again), WINMM_TIMERR_NOERROR);
}

HoldGate* held_callback = nullptr;
std::atomic<bool> callback_done{false};

void hold_tick(unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    // The timer is periodic, so it may call again before the kill takes effect. Once the flag is
    // set, later calls return without touching the gate, which is a local of the test.
    if (!callback_done) {
        held_callback->enter();
        // Keeps the callback running after the gate opens. A kill that did not wait would return
        // within these 50 ms and find the flag still false.
        std::this_thread::sleep_for(50ms);
        callback_done = true;
    }
}

TEST(WinmmTimer, KillWaitsForACallbackUnderWay) {
    HoldGate gate;
    held_callback = &gate;
    unsigned id = winmm_time_set_event(5, 1, hold_tick, 0, WINMM_TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    gate.waitEntered();
    // The kill blocks until the callback ends, so it needs a thread of its own while this one
    // stays free to open the gate.
    std::thread killer([&] {
        winmm_time_kill_event(id);
        // The callback under way has ended before the kill returns.
        EXPECT_TRUE(callback_done);
    });
    // Gives the killer time to enter the kill while the callback is still held.
    std::this_thread::sleep_for(20ms);
    gate.release();
    killer.join();
}

std::atomic<unsigned> self_id{0};
std::atomic<int> self_calls{0};

void kill_self(unsigned id, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    ++self_calls;
    self_id = id;
    // Here the callback under way is the caller itself, so a kill that waited for it would never
    // return.
    winmm_time_kill_event(id);
}

TEST(WinmmTimer, ATimerKilledFromItsOwnCallbackStops) {
    unsigned id = winmm_time_set_event(5, 1, kill_self, 0, WINMM_TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    poll_until([] { return self_calls > 0; });
    // Ten periods of 5 ms; a timer that survived its own kill would have called again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(self_calls, 1);
    EXPECT_EQ(self_id, id);
    EXPECT_EQ(winmm_time_kill_event(id), WINMM_TIMERR_NOCANDO);
}

} // namespace

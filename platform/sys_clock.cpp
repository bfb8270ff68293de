#include "platform/sys_clock.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sched.h>

namespace {

constexpr int kChannels = 16;
constexpr std::int64_t kFrequency = 1000000000; // the monotonic counter counts nanoseconds

// Written by the start-up, read by every thread.
std::atomic<std::int64_t> clock_frequency{kFrequency};
std::atomic<std::int64_t> clock_start{0};

// Stopwatches: one frequency for all channels, each channel its last start.
std::int64_t stopwatch_frequency = kFrequency;
std::int64_t stopwatch_start[kChannels] = {};

std::int64_t counter_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kFrequency + now.tv_nsec;
}

} // namespace

int sys_clock_init() {
    clock_frequency.store(kFrequency, std::memory_order_relaxed);
    clock_start.store(counter_now(), std::memory_order_relaxed);
    return 0;
}

double sys_time_ms() {
    std::int64_t elapsed = counter_now() - clock_start.load(std::memory_order_relaxed);
    return static_cast<double>(elapsed) /
           static_cast<double>(clock_frequency.load(std::memory_order_relaxed)) * 1000.0;
}

void sys_stopwatch_start(int channel) {
    if (channel < 0 || channel >= kChannels) {
        return;
    }
    stopwatch_frequency = kFrequency;
    stopwatch_start[channel] = counter_now();
}

double sys_stopwatch_seconds(int channel) {
    if (channel < 0 || channel >= kChannels) {
        return 0.0;
    }
    return static_cast<double>(counter_now() - stopwatch_start[channel]) /
           static_cast<double>(stopwatch_frequency);
}

void sys_sleep(float milliseconds) {
    // The comparison is false for not-a-number; the cap keeps the cast defined.
    if (!(milliseconds >= 0.0f)) {
        return;
    }
    if (milliseconds >= 2147483647.0f) {
        sys_os_sleep(2147483647);
        return;
    }
    sys_os_sleep(static_cast<int>(milliseconds));
}

void sys_os_sleep(int milliseconds) {
    if (milliseconds < 0) {
        return;
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short; sleep on for the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

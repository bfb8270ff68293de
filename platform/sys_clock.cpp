#include "platform/sys_clock.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sched.h>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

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

namespace {

#if defined(__x86_64__)
// The quick clock of one thread: the rate of the time-stamp counter in
// nanoseconds a tick, measured from the first reading on, and the last anchor
// (a counter reading and the monotonic count at it).
struct QuickClock {
    std::int64_t firstTicks = 0;
    std::int64_t firstNs = 0;
    double nsPerTick = 0.0;
    std::int64_t anchorTicks = 0;
    std::int64_t anchorNs = 0;
    // Ticks an anchor serves for (about a millisecond); 0 until measured.
    std::int64_t anchorSpan = 0;
};

// The rate is taken once the first reading is this far back: the pairing of
// the two counters is off by well under a microsecond, a part in 10^4 at
// worst, which over an anchor's millisecond is well under a microsecond.
constexpr std::int64_t kQuickMeasureNs = 20000000;
constexpr double kQuickAnchorNs = 1000000.0;

thread_local QuickClock quick_clock;

void quick_anchor(QuickClock* quick) {
    std::int64_t ns = counter_now();
    auto ticks = static_cast<std::int64_t>(__rdtsc());
    if (quick->firstNs == 0) {
        quick->firstNs = ns;
        quick->firstTicks = ticks;
    } else if (ns - quick->firstNs >= kQuickMeasureNs && ticks > quick->firstTicks) {
        quick->nsPerTick = static_cast<double>(ns - quick->firstNs) /
                           static_cast<double>(ticks - quick->firstTicks);
        quick->anchorSpan = static_cast<std::int64_t>(kQuickAnchorNs / quick->nsPerTick);
    }
    quick->anchorTicks = ticks;
    quick->anchorNs = ns;
}
#endif

} // namespace

double sys_time_ms_quick() {
#if defined(__x86_64__)
    QuickClock* quick = &quick_clock;
    std::int64_t since = static_cast<std::int64_t>(__rdtsc()) - quick->anchorTicks;
    double ns = 0.0;
    if (since >= 0 && since < quick->anchorSpan) {
        ns = static_cast<double>(quick->anchorNs) + static_cast<double>(since) * quick->nsPerTick;
    } else {
        quick_anchor(quick);
        ns = static_cast<double>(quick->anchorNs);
    }
    return (ns - static_cast<double>(clock_start.load(std::memory_order_relaxed))) /
           static_cast<double>(clock_frequency.load(std::memory_order_relaxed)) * 1000.0;
#else
    return sys_time_ms();
#endif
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

#pragma once

// The clock, the stopwatches and sleeping. The clock counts milliseconds since
// sys_clock_init from the monotonic counter and may be read from any thread
// without a lock. The 16 stopwatch channels have no lock: each channel belongs
// to one thread (the main loop uses 1 and 7, the physics step 2 and 4, the
// ground type 3).

// Takes the counter frequency and the start count; called once by the library
// start-up. Result 0. Before it runs the clock counts from the counter's origin.
int sys_clock_init();

// Milliseconds since sys_clock_init with sub-millisecond resolution; never
// decreases, on any thread.
double sys_time_ms();

// sys_time_ms at a fraction of its cost, for loops that test a deadline many
// times a millisecond: the processor's time-stamp counter, scaled by a rate
// measured against the monotonic counter and anchored to it again at least
// once a millisecond, so it stays within microseconds of sys_time_ms. Until
// the rate has been measured over some milliseconds (and where the processor
// has no such counter) it is sys_time_ms. The state is the calling thread's
// own. A new anchor may set it back by a fraction of a microsecond: it serves
// deadline tests, not time stamps.
double sys_time_ms_quick();

// Stores the current count in channel (0 to 15); other channels are ignored.
void sys_stopwatch_start(int channel);

// Seconds since the channel's last start; reading does not restart it. A channel
// never started reads from count 0; a channel out of range reads 0.
double sys_stopwatch_seconds(int channel);

// Suspends the calling thread for the time truncated to whole milliseconds; 0
// (a time below 1) only yields, a negative or not-a-number time returns at once.
void sys_sleep(float milliseconds);

// Suspends the calling thread for milliseconds; 0 yields, a negative time
// returns at once.
void sys_os_sleep(int milliseconds);

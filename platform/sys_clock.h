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

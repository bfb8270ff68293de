#pragma once

// The clock the world runs on: seconds as 32-bit floats, taken from
// sys_time_ms x 0.001. Simulated time, the time warp and the animate pass all
// read it here, so that one replaced source (a scripted clock) moves every
// one of them. Game thread only.

using WorldClockSource = float (*)();

// Seconds of the world clock now.
float world_clock_seconds();
// Makes source the world clock; null restores the system clock.
void world_set_clock(WorldClockSource source);

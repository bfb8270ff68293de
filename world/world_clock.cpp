/*
 * Reads world time through a replaceable function pointer that starts at, and falls back to, the
 * system clock.
 */
#include "world/world_clock.h"

#include "platform/sys_clock.h"

namespace {

float system_seconds() {
    return static_cast<float>(sys_time_ms() * 0.001);
}

WorldClockSource clock_source = system_seconds;

} // namespace

float world_clock_seconds() {
    return clock_source();
}

void world_set_clock(WorldClockSource source) {
    clock_source = source != nullptr ? source : system_seconds;
}

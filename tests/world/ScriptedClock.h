#pragma once

// The scripted world clock of the tests that run the main loop's simulation
// step: one frame of 1/50 s per reading.

#include "physics/PhysicsWorld.h"
#include "world/GameWorld.h"
#include "world/world_clock.h"

inline float world_test_clock_now = 0.0f;

inline float world_test_scripted_clock() {
    float now = world_test_clock_now;
    world_test_clock_now += 0.02f;
    return now;
}

// The clock at 0 with the world's time base and the physics time; the test
// puts back the system clock with world_set_clock(nullptr).
inline void world_test_start_scripted_clock() {
    world_test_clock_now = 0.0f;
    world_set_clock(world_test_scripted_clock);
    world_game.timeBase = 0.0f;
    phys_world->time = 0.0f;
}

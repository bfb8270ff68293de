#pragma once

// Our side of the physics benchmarks: the resource engine and the physics
// world joined as the tests join them, the timed steps of one run, and the
// shutdown.

#include "bench/bench_physics_figures.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/phys_resource_services.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/world_frame_counter.h"
#include "tests/physics/physics_scene_builder.h"

// Starts both; the world root (scene_world_root) is the caller's.
inline void our_world_start() {
    res_services = ResourceServices{};
    phys_services = PhysicsServices{};
    world_frame_counter = 1;
    res_engine.init();
    phys_world->init();
    phys_install_resource_services();
}

// Times the run's steps, counting the contact tests that ran uncached.
inline void our_world_run(RunFigures& f) {
    time_steps(
        f, [] { phys_world->step(kPhysicsStep); },
        [&f] {
            f.uncached += phys_world->statistics[PHYS_STAT_UNCACHED_TESTS];
            phys_world->statistics[PHYS_STAT_UNCACHED_TESTS] = 0;
        });
}

// Notes the pair-cache fill and ends both.
inline void our_world_end(RunFigures& f) {
    f.pairCache = phys_world->pairCacheCount;
    scene_forget_active_collisions();
    res_engine.deinit();
    phys_world->clear();
    res_services = ResourceServices{};
    phys_services = PhysicsServices{};
}

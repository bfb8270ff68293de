#pragma once

#include <atomic>

struct CullBatch;

// Runs cull batches. A run is not re-entrant: a run that starts while another
// is in progress (from a test function, or from another thread) returns at
// once without running anything.
struct CullTester {
    std::atomic<bool> busy{false};

    // Runs the batch's tests in slot order when it has entries. Returns 0, or
    // -1 when a run was already in progress.
    int run(CullBatch& batch);
};

// The one tester of the system, idle from start-up on.
extern CullTester sys_cull_tester;

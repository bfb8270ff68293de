#pragma once

class PhysicsWorld;

// The phases of one pass of the step's contact resolution, in the order the
// loop runs them. The world runs its own phases (phys_world_pass_phases);
// each phase works on the world it is given.
struct PassPhases {
    // Refreshes every contact against the next states; clears world.settled
    // when one is touching.
    void (*updateContacts)(PhysicsWorld& world);
    // Resolves every contact once by impulses; answers the sum of the results.
    int (*resolveContacts)(PhysicsWorld& world);
    // World-tree upkeep.
    void (*updateTree)(PhysicsWorld& world);
    // The collision detection pass; answers the number of contacts it created.
    int (*detectCollisions)(PhysicsWorld& world);
    // Resolves the new contacts as impacts; answers the sum of the results.
    int (*resolveImpacts)(PhysicsWorld& world);
    // Integrates every awake body whose next state is not valid.
    void (*integrate)(PhysicsWorld& world);
};

// Seconds spent in the timed phases of the passes of one step.
struct PassTimes {
    float tree;
    float broadPhase;
};

// The world's own phases.
extern const PassPhases phys_world_pass_phases;

// Runs passes until one settles, at most 10: each pass refreshes and resolves
// the contacts, runs tree upkeep and detection when the pass has settled or
// is the ninth (so that new collisions are found even when contacts never
// settle), and integrates again. Counts world.passCount and adds the phase
// times (stopwatch channel 2) to times. Result: the number of passes run.
int phys_run_passes(PhysicsWorld& world, const PassPhases& phases, PassTimes& times);

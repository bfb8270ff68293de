/*
 * Drives the contact passes of one step through a table of phases, with world.settled as the
 * signal between them: set at the start of a pass, cleared while contacts touch, and cleared again
 * after new impacts so that another pass follows.
 */
#include "physics/phys_pass_loop.h"

#include "physics/PhysicsWorld.h"
#include "platform/sys_clock.h"

namespace {

const int MAX_PASSES = 10;
// The pass in which tree upkeep and detection run even when unsettled.
const int FORCED_DETECTION_PASS = 9;
const int PHASE_STOPWATCH = 2;

} // namespace

int phys_run_passes(PhysicsWorld& world, const PassPhases& phases, PassTimes& times) {
    do {
        // Not reset here: a count left from an earlier step would cut this one short.
        ++world.passCount;
        world.settled = 1;
        phases.updateContacts(world);
        // Touching contacts whose resolution changes nothing have nothing left to gain from
        // another pass.
        if (world.settled == 0 && phases.resolveContacts(world) == 0) {
            world.settled = 1;
        }
        if (world.settled == 1 || world.passCount == FORCED_DETECTION_PASS ||
            (world.retestPending != 0 && world.passCount < MAX_PASSES)) {
            world.retestPending = 0;
            sys_stopwatch_start(PHASE_STOPWATCH);
            phases.updateTree(world);
            times.tree += static_cast<float>(sys_stopwatch_seconds(PHASE_STOPWATCH));
            sys_stopwatch_start(PHASE_STOPWATCH);
            int found = phases.detectCollisions(world);
            times.broadPhase += static_cast<float>(sys_stopwatch_seconds(PHASE_STOPWATCH));
            if (found != 0 && phases.resolveImpacts(world) != 0) {
                world.settled = 0;
            }
        }
        phases.integrate(world);
    } while (world.settled == 0 && world.passCount < MAX_PASSES);
    return world.passCount;
}

// One physics step and its body-force phase.
#include "physics/BodyDefinition.h"
#include "physics/Joint.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_pass_loop.h"
#include "platform/sys_clock.h"

namespace {

const float SHORTEST_STEP = 0.005f;
const int STEP_STOPWATCH = 4;
const int PHASE_STOPWATCH = 2;

// Moves the average a tenth of the way to the sample: 10 with a sample of 20 becomes 11.
void average_into(float& average, float sample) {
    average += (sample - average) * 0.1f;
}

float phase_seconds() {
    return static_cast<float>(sys_stopwatch_seconds(PHASE_STOPWATCH));
}

} // namespace

// Walks a body and its children depth first. A body that is not dynamic, is asleep or is massless
// ends the walk there, so its children are not reached through it. An attached child adds no
// damping, gravity or buoyancy of its own, but its other state still loses BS_VALID and its
// children are still visited.
void PhysicsWorld::applyBodyForces(RigidBody* body) {
    BodyDefinition* definition = body->bodyDefinition();
    if ((body->flags & RB_DYNAMIC) == 0 || (body->flags & RB_ASLEEP) != 0 ||
        BodyDefinition::isMassless(definition)) {
        return;
    }
    body->otherState().stateFlags &= ~BS_VALID;
    if ((body->flags & RB_ATTACHED) == 0) {
        BodyState& s = body->state();
        // Only a negative coefficient acts, which makes the force oppose the velocity: -2 at
        // velocity 3 adds -6.
        if (definition->linearDamping < 0.0f) {
            s.force.addScaled(s.velocity, definition->linearDamping);
        }
        if (gravityOn != 0 && (body->flags & RB_NOGRAVITY) == 0) {
            s.force.addScaled(gravity, 1.0f / definition->inverseMass);
        }
        // Lift is the weight of the displaced air, turned against gravity. It applies even when
        // gravity is off for the world or the body.
        if ((definition->flags & BD_BUOYANT) != 0) {
            s.force.addScaled(gravity, -(definition->volume * airDensity));
        }
    }
    for (RigidBody* child = body->firstChild; child != nullptr; child = child->nextSibling) {
        applyBodyForces(child);
    }
}

// Returns 1 after a full step and 0 when the step is too short or not a number. Even then dt, the
// step counter and the cleared counts have changed, while time has not.
int PhysicsWorld::step(float stepDt) {
    sys_stopwatch_start(STEP_STOPWATCH);
    dt = stepDt;
    ++stepCounter;
    passCount = 0;
    retestPending = 0;
    impulseCount = 0;
    statistics[PHYS_STAT_INTEGRATIONS] = 0;
    // A step length that is not a number would spread into every state.
    if (!(stepDt >= SHORTEST_STEP)) {
        return 0;
    }
    RigidBody* first = activeRoot != nullptr ? activeRoot->firstChild : nullptr;

    sys_stopwatch_start(PHASE_STOPWATCH);
    for (RigidBody* body = first; body != nullptr; body = body->nextSibling) {
        applyBodyForces(body);
    }
    average_into(forcesAverage, phase_seconds());

    sys_stopwatch_start(PHASE_STOPWATCH);
    T_ListNode* node = joints.first();
    while (node != nullptr) {
        // Read before applyForces, because a negative result deletes the joint together with its
        // link.
        T_ListNode* following = node->next();
        Joint* joint = static_cast<Joint*>(node);
        if (joint->applyForces() < 0) {
            joint->unlink();
            --jointCount;
            delete joint;
        }
        node = following;
    }
    average_into(jointsAverage, phase_seconds());

    sys_stopwatch_start(PHASE_STOPWATCH);
    if (phys_services.runDrive != nullptr) {
        phys_services.runDrive(stepDt);
    }
    average_into(driveAverage, phase_seconds());

    // The drive pass may have created or woken bodies: read the list again.
    first = activeRoot != nullptr ? activeRoot->firstChild : nullptr;
    for (RigidBody* body = first; body != nullptr; body = body->nextSibling) {
        integrateBody(body, stepDt);
    }

    PassTimes times = {0.0f, 0.0f};
    phys_run_passes(*this, phys_world_pass_phases, times);
    average_into(broadPhaseAverage, times.broadPhase);
    average_into(treeAverage, times.tree);

    // Runs before time moves on, so an overlap touched during this step still carries the current
    // time.
    expireOverlaps();

    RigidBody* body = activeRoot != nullptr ? activeRoot->firstChild : nullptr;
    while (body != nullptr) {
        RigidBody* following = body->nextSibling;
        settleBody(body);
        body = following;
    }

    time += stepDt;
    average_into(stepTimeAverage, static_cast<float>(sys_stopwatch_seconds(STEP_STOPWATCH)));
    average_into(passAverage, static_cast<float>(passCount));
    return 1;
}

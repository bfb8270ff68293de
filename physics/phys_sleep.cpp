// Sleeping and waking, and the end-of-step settle that decides between them.
#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"

namespace {

float length_sq(const Vector3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// The force average a woken body starts from: it fails the sleep test until
// about n steps of near-zero force have pulled it below 0.1 x mass, that is
// until 100000 x 0.9^n < 0.1 x mass.
const float WAKE_FORCE_AVERAGE = 100000.0f;

} // namespace

void RigidBody::wake() {
    // An awake body ends the walk here, without a look at its children.
    if ((flags & RB_ASLEEP) == 0) {
        return;
    }
    flags &= ~RB_ASLEEP;
    // Only a free body restarts its average and changes lists; an attached one stays under its
    // parent and just loses the flag.
    if ((flags & RB_ATTACHED) == 0) {
        forceAverage.set(0.0f, WAKE_FORCE_AVERAGE, 0.0f);
        if (parent != nullptr && parent == phys_world->sleepingRoot) {
            phys_world->detachBody(this);
            phys_attach_body(this, phys_world->activeRoot);
        }
    }
    for (RigidBody* child = firstChild; child != nullptr; child = child->nextSibling) {
        child->wake();
    }
}

void RigidBody::wakeRoot() {
    if ((flags & RB_ASLEEP) != 0) {
        // Waking starts at the top of the attachment, so that its parts wake together.
        attachmentRoot()->wake();
    }
}

void RigidBody::sleep() {
    if ((flags & RB_ASLEEP) != 0) {
        return;
    }
    if (parent != nullptr && parent == phys_world->activeRoot) {
        phys_world->detachBody(this);
        phys_attach_body(this, phys_world->sleepingRoot);
    }
    flags |= RB_ASLEEP;
    BodyState& s = state();
    s.velocity.setZero();
    s.angularVelocity.setZero();
    s.stateFlags &= ~BS_HANDLED;
    // Both states now hold the same motionless pose, whichever one is current.
    otherState() = s;
    for (RigidBody* child = firstChild; child != nullptr; child = child->nextSibling) {
        child->sleep();
    }
}

void PhysicsWorld::settleBody(RigidBody* body) {
    BodyDefinition* definition = body->bodyDefinition();
    if ((body->flags & RB_DYNAMIC) == 0 || BodyDefinition::isMassless(definition)) {
        return;
    }
    if ((body->flags & (RB_ASLEEP | RB_ATTACHED)) == 0) {
        const BodyState& s = body->state();
        const BodyState& n = body->otherState();
        // Without a valid next state there is nothing to switch to, so the current one stays.
        if ((n.stateFlags & BS_VALID) == 0) {
            return;
        }
        Vector3& average = body->forceAverage;
        average.set(0.9f * average.x + 0.1f * s.force.x, 0.9f * average.y + 0.1f * s.force.y,
                    0.9f * average.z + 0.1f * s.force.z);
        // Scaling by the inverse mass squared makes the limits independent of mass: at mass 2 the
        // average force must stay below 0.2, as 0.04 x 0.25 = 0.01.
        float inverseMassSq = definition->inverseMass * definition->inverseMass;
        if (length_sq(n.velocity) < 0.1f && length_sq(n.angularVelocity) < 0.001f &&
            length_sq(s.torque) * inverseMassSq < 0.01f &&
            length_sq(average) * inverseMassSq < 0.01f) {
            // Returns before the switch below: sleep() copies the current state over the next one.
            body->attachmentRoot()->sleep();
            return;
        }
    }
    // The next state becomes the current one, so state() below is the new state, whose sums start
    // the coming step at zero.
    body->current ^= 1;
    if ((body->flags & RB_ATTACHED) == 0) {
        BodyState& s = body->state();
        s.force.setZero();
        s.torque.setZero();
        s.displacement.setZero();
        if ((body->flags & RB_SIMPLE) == 0) {
            s.updateWorldInverseInertia(*definition);
        }
    }
    RigidBody* child = body->firstChild;
    while (child != nullptr) {
        // Read before the call, because a child that falls asleep can move to the sleeping list,
        // and its nextSibling with it.
        RigidBody* following = child->nextSibling;
        settleBody(child);
        child = following;
    }
}

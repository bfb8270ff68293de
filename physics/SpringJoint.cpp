/*
 * Computes a damped spring force between two anchor points and applies it in opposite directions
 * to the attachment roots of the two bodies. Each anchor is first carried up to its root's axes,
 * then its world position and velocity are read from the root's current state. Both are read
 * before either root is pushed.
 */
#include "physics/SpringJoint.h"

#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"

#include <cmath>

namespace {

// One end of the spring, carried up to the attachment root.
struct SpringEnd {
    RigidBody* root;
    // The anchor in the root's axes.
    Vector3 anchor;
    // The root exists and has mass: it takes the spring's force.
    bool usable;
};

SpringEnd end_of(RigidBody* body, const Vector3& anchor) {
    SpringEnd end = {body, anchor, false};
    while ((end.root->flags & RB_ATTACHED) != 0 && end.root->parent != nullptr &&
           end.root->attachment != nullptr) {
        // Each pass moves the anchor from the child's axes to the parent's: with no relative
        // rotation, anchor (1, 0, 0) and attachment position (0, 2, 0) give (1, 2, 0).
        const Attachment& a = *end.root->attachment;
        Vector3 carried;
        carried.setRotated(a.rotation, end.anchor);
        carried.add(a.position);
        end.anchor = carried;
        end.root = end.root->parent;
    }
    end.usable = !BodyDefinition::isMassless(end.root->bodyDefinition());
    return end;
}

bool is_awake(const SpringEnd& end) {
    return end.usable && (end.root->flags & RB_ASLEEP) == 0;
}

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A force on the root; like every joint force it asks for the root's next
// state to be integrated again.
void push(SpringEnd& end, const Vector3& force) {
    end.root->addForceAtLocalPoint(force, &end.anchor);
    // Adding a force does not wake a body, and this root may be asleep when only the other end was
    // awake.
    end.root->wake();
    end.root->otherState().stateFlags &= ~BS_VALID;
}

} // namespace

int SpringJoint::setup(RigidBody* a, const Vector3& anchorOnA, RigidBody* b,
                       const Vector3& anchorOnB, float springStiffness, float springDamping,
                       float springRestLength) {
    type = JOINT_SPRING;
    bodyA.moveTo(a);
    bodyB.moveTo(b);
    anchorA = anchorOnA;
    anchorB = anchorOnB;
    stiffness = springStiffness;
    damping = springDamping;
    restLength = springRestLength;
    phys_world->addJoint(this);
    return 1;
}

int SpringJoint::applyForces() {
    RigidBody* a = firstBody();
    RigidBody* b = secondBody();
    if (a == nullptr || b == nullptr) {
        return -1;
    }
    SpringEnd endA = end_of(a, anchorA);
    SpringEnd endB = end_of(b, anchorB);
    if (!is_awake(endA) && !is_awake(endB)) {
        return 0;
    }
    Vector3 pA;
    Vector3 vA;
    endA.root->localToWorld(&endA.anchor, pA);
    endA.root->pointVelocity(&endA.anchor, vA);
    Vector3 pB;
    Vector3 vB;
    endB.root->localToWorld(&endB.anchor, pB);
    endB.root->pointVelocity(&endB.anchor, vB);
    Vector3 d = {pB.x - pA.x, pB.y - pA.y, pB.z - pA.z};
    Vector3 dv = {vB.x - vA.x, vB.y - vA.y, vB.z - vA.z};
    float lengthSq = dot(d, d);
    // Coinciding anchors give no direction, so the force stays zero, yet usable roots are still
    // pushed and woken.
    Vector3 force = {0.0f, 0.0f, 0.0f};
    if (lengthSq > 0.0f && restLength != 0.0f) {
        float length = std::sqrt(lengthSq);
        Vector3 n;
        n.setScaled(d, 1.0f / length);
        // Positive pulls A towards B, negative pushes them apart. Length 3, rest length 2,
        // stiffness 100, separation speed 0.5 and damping 10 give 100 + 5 = 105.
        force.setScaled(n, (length - restLength) * stiffness + dot(dv, n) * damping);
    } else if (lengthSq > 0.0f) {
        force.setScaled(d, stiffness);
        // Damps only motion along d, without a square root: d (2, 0, 0), dv (1, 5, 0) and damping
        // 4 add 2 / 4 * 4 = 2 times d, or (4, 0, 0).
        force.addScaled(d, dot(d, dv) / lengthSq * damping);
    }
    if (endA.usable) {
        push(endA, force);
    }
    if (endB.usable) {
        Vector3 reaction;
        reaction.setScaled(force, -1.0f);
        push(endB, reaction);
    }
    return 1;
}

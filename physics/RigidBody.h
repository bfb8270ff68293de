#pragma once

#include "physics/BodyState.h"
#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"

class BodyDefinition;
class ContactJoint;
struct Attachment;
struct Matrix3;
struct PairCacheEntry;

// Body flags.
enum RigidBodyFlag : unsigned {
    RB_DYNAMIC = 0x1,          // the body moves (its definition has mass)
    RB_NOGRAVITY = 0x2,        // no gravity
    RB_ATTACHED = 0x4,         // rides on its parent through its Attachment
    RB_HASATTACHED = 0x8,      // a child was attached to it (never cleared)
    RB_EFFECT = 0x20,          // not tested for collisions
    RB_TOUCHONLY = 0x40,       // contacts become touch events
    RB_ASLEEP = 0x80,          // the body sleeps
    RB_SIMPLE = 0x100,         // one Euler step; world inverse inertia not refreshed
    RB_INCONTACT = 0x400,      // a new contact in the running pass
    RB_SWEPTPOINT = 0x800,     // tested against triangles as the segment it swept
    RB_SENSOR = 0x1000,        // overlaps are tracked
    RB_NORAYCAST = 0x4000,     // invisible to ray casts
    RB_MASSFROMSHAPE = 0x8000, // compound mass from the body's own shape
    RB_WHOLEBODY = 0x10000,    // with RB_TOUCHONLY: touches a compound as a whole
    RB_SEPARATE = 0x20000,     // attachment-root walks of contacts stop here
};

// One simulated body with two complete states: the current one, which the
// game reads and whose accumulators collect forces, and the next one, which
// the step computes and swaps in at its end. Bodies form a tree: the world's
// two root containers hold the root bodies, a root holds its attached bodies.
// Owned by the PhysicsWorld (created and destroyed only through it); holders
// keep TrackedPtr links, which the body clears when it dies. Game thread only.
//
// The force and impulse operations act on the current state and never wake
// the body: callers wake it.
class RigidBody : public TrackedTarget {
public:
    RigidBody() = default;
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    // Running average of the applied force, for the sleep test.
    Vector3 forceAverage = {};
    // Impulse above which a new contact sends the collision event.
    float eventThreshold = 0.0f;
    Attachment* attachment = nullptr;
    RigidBody* parent = nullptr;
    RigidBody* firstChild = nullptr;
    RigidBody* nextSibling = nullptr;
    PairCacheEntry* pairChain = nullptr;
    int pairCount = 0;
    // The game object that owns the body: its collision events go there.
    ResourceRef owner;
    // The resource whose bounding box follows the body (its physics instance).
    ResourceRef boundsNode;
    unsigned flags = 0;
    // The BodyDefinition.
    TrackedPtr definition;
    BodyState states[2] = {};
    // Index of the current state.
    int current = 0;
    // Time of impact and record of the earliest new contact in the running pass.
    float contactTime = 0.0f;
    ContactJoint* contact = nullptr;
    // The change of velocity and angular velocity (world axes) that the
    // forces the contact solver added since the next state was integrated
    // will make: the solver reads the next state's velocities with it, so
    // each contact of a pass sees what the contacts before it did.
    Vector3 pendingVelocity = {};
    Vector3 pendingSpin = {};

    BodyState& state() { return states[current]; }
    const BodyState& state() const { return states[current]; }
    // The state that is not current: during a step, the next state.
    BodyState& otherState() { return states[current ^ 1]; }
    const BodyState& otherState() const { return states[current ^ 1]; }
    BodyDefinition* bodyDefinition() const;
    // The definition's inverse mass; 0 without a definition.
    float inverseMass() const;

    // Forces (world axes unless "local"); a null point or offset adds no torque.
    void addForceAtLocalPoint(const Vector3& force, const Vector3* point);
    void addForceAtOffset(const Vector3& force, const Vector3* offset);
    void addLocalForceAtLocalPoint(const Vector3& force, const Vector3* point);
    void addLocalForceAtOffset(const Vector3& force, const Vector3* offset);
    void addTorque(const Vector3& torque);
    void addLocalTorque(const Vector3& torque);
    // velocity += inverse mass x impulse; with an offset also angular momentum
    // += offset x impulse and angular velocity = Iw^-1 x angular momentum.
    void applyImpulseAtOffset(const Vector3& impulse, const Vector3* offset);
    void applyImpulseAtLocalPoint(const Vector3& impulse, const Vector3* point);
    void applyLocalImpulseAtLocalPoint(const Vector3& impulse, const Vector3* point);

    // Queries on the current state; points and vectors in body axes, null
    // meaning the origin (or no vector).
    const Matrix3& rotation() const;
    void localToWorld(const Vector3* point, Vector3& out) const;
    void localToWorldVector(const Vector3* vector, Vector3& out) const;
    void pointVelocity(const Vector3* point, Vector3& out) const;
    // The same on the other state.
    void previousLocalToWorld(const Vector3* point, Vector3& out) const;
    void previousPointVelocity(const Vector3* point, Vector3& out) const;
    // The current state's world inverse inertia from its rotation.
    void updateWorldInverseInertia();
    // Follows the parents while the body is attached.
    RigidBody* attachmentRoot();
    // For an attached body: the current position, orientation and rotation
    // from the parent's current state composed with the Attachment; then the
    // same for every child, attached or not below this one. For drawing: the
    // other state is left alone.
    void updatePoseFromParent();

    // Wakes a sleeping body and its children; a sleeping root moves to the
    // front of the awake root container's children and gets a force average
    // of (0, 100000, 0), so that it cannot fall asleep again at once.
    void wake();
    // Wakes the attachment root when this body sleeps.
    void wakeRoot();
    // Puts the body and its children to sleep: a root moves under the sleeping
    // root container, velocities become zero and the other state a copy of
    // the current one.
    void sleep();

    // The integrator: to = from advanced by dt with the definition and flags of
    // this body (fourth-order Runge-Kutta, or one Euler step for RB_SIMPLE).
    // Uses static scratch states: not reentrant.
    void integrateState(const BodyState& from, BodyState& to, float dt);
};

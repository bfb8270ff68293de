/*
 * Turns forces, torques and impulses into changes of the body's current state, and answers
 * position and velocity queries on either state. The local variants rotate their input by the
 * current rotation and pass it on in world axes. Forces and torques only collect in accumulators,
 * while an impulse changes velocity and momentum at once. Impulses with an offset read the stored
 * world inverse inertia, so it must match the current rotation.
 */
#include "physics/RigidBody.h"

#include "physics/BodyDefinition.h"

BodyDefinition* RigidBody::bodyDefinition() const {
    return definition.get<BodyDefinition>();
}

float RigidBody::inverseMass() const {
    BodyDefinition* d = bodyDefinition();
    return d != nullptr ? d->inverseMass : 0.0f;
}

void RigidBody::addForceAtLocalPoint(const Vector3& force, const Vector3* point) {
    BodyState& s = state();
    s.force.add(force);
    if (point != nullptr) {
        Vector3 offset;
        offset.setRotated(s.rotation, *point);
        Vector3 moment;
        moment.setCross(offset, force);
        s.torque.add(moment);
    }
}

// The offset is already in world axes, so unlike a local point it is not rotated here.
void RigidBody::addForceAtOffset(const Vector3& force, const Vector3* offset) {
    BodyState& s = state();
    s.force.add(force);
    if (offset != nullptr) {
        Vector3 moment;
        moment.setCross(*offset, force);
        s.torque.add(moment);
    }
}

void RigidBody::addLocalForceAtLocalPoint(const Vector3& force, const Vector3* point) {
    Vector3 world;
    world.setRotated(state().rotation, force);
    // Only the force has been rotated: the callee rotates the point itself, and doing it here too
    // would turn it twice.
    addForceAtLocalPoint(world, point);
}

void RigidBody::addLocalForceAtOffset(const Vector3& force, const Vector3* offset) {
    Vector3 world;
    world.setRotated(state().rotation, force);
    addForceAtOffset(world, offset);
}

void RigidBody::addTorque(const Vector3& torque) {
    state().torque.add(torque);
}

void RigidBody::addLocalTorque(const Vector3& torque) {
    Vector3 world;
    world.setRotated(state().rotation, torque);
    state().torque.add(world);
}

void RigidBody::applyImpulseAtOffset(const Vector3& impulse, const Vector3* offset) {
    BodyState& s = state();
    s.velocity.addScaled(impulse, inverseMass());
    if (offset != nullptr) {
        Vector3 moment;
        moment.setCross(*offset, impulse);
        s.angularMomentum.add(moment);
        // Recomputed from the whole angular momentum, not incremented, so the momentum must be
        // updated first.
        s.angularVelocity.setRotated(s.worldInverseInertia, s.angularMomentum);
    }
}

void RigidBody::applyImpulseAtLocalPoint(const Vector3& impulse, const Vector3* point) {
    if (point == nullptr) {
        applyImpulseAtOffset(impulse, nullptr);
        return;
    }
    Vector3 offset;
    offset.setRotated(state().rotation, *point);
    applyImpulseAtOffset(impulse, &offset);
}

void RigidBody::applyLocalImpulseAtLocalPoint(const Vector3& impulse, const Vector3* point) {
    Vector3 world;
    world.setRotated(state().rotation, impulse);
    applyImpulseAtLocalPoint(world, point);
}

const Matrix3& RigidBody::rotation() const {
    return state().rotation;
}

namespace {

void state_local_to_world(const BodyState& s, const Vector3* point, Vector3& out) {
    if (point == nullptr) {
        out = s.position;
        return;
    }
    out.setRotated(s.rotation, *point);
    out.add(s.position);
}

void state_point_velocity(const BodyState& s, const Vector3* point, Vector3& out) {
    if (point == nullptr) {
        out = s.velocity;
        return;
    }
    Vector3 offset;
    offset.setRotated(s.rotation, *point);
    Vector3 spin;
    // Spin adds angular velocity x offset: velocity (1, 0, 0), angular velocity (0, 0, 2) and a
    // rotated offset of (0, 3, 0) give (1, 0, 0) + (-6, 0, 0) = (-5, 0, 0).
    spin.setCross(s.angularVelocity, offset);
    out = s.velocity;
    out.add(spin);
}

} // namespace

void RigidBody::localToWorld(const Vector3* point, Vector3& out) const {
    state_local_to_world(state(), point, out);
}

void RigidBody::localToWorldVector(const Vector3* vector, Vector3& out) const {
    if (vector == nullptr) {
        out.setZero();
        return;
    }
    out.setRotated(state().rotation, *vector);
}

void RigidBody::pointVelocity(const Vector3* point, Vector3& out) const {
    state_point_velocity(state(), point, out);
}

void RigidBody::previousLocalToWorld(const Vector3* point, Vector3& out) const {
    // The other state is the previous one only between steps; during a step it is the next state.
    state_local_to_world(otherState(), point, out);
}

void RigidBody::previousPointVelocity(const Vector3* point, Vector3& out) const {
    state_point_velocity(otherState(), point, out);
}

void RigidBody::updateWorldInverseInertia() {
    BodyDefinition* d = bodyDefinition();
    if (d == nullptr) {
        // With a zero matrix, an offset impulse still adds angular momentum but yields no angular
        // velocity.
        state().worldInverseInertia.setZero();
        return;
    }
    state().updateWorldInverseInertia(*d);
}

RigidBody* RigidBody::attachmentRoot() {
    RigidBody* body = this;
    // A parent alone does not make a body attached, so the flag is tested too and ends the walk at
    // the first unattached body.
    while ((body->flags & RB_ATTACHED) != 0 && body->parent != nullptr) {
        body = body->parent;
    }
    return body;
}

/*
 * Supplies the arithmetic for integrating a body: derivative turns a state into rates,
 * scaleDerivative weights them, and addDerivative sums them into a state. Rotation has to be
 * current before updateWorldInverseInertia reads it, and that result before setAngularVelocity
 * inverts it.
 */
#include "physics/BodyState.h"

#include "physics/BodyDefinition.h"
#include "physics/phys_inertia.h"

namespace {

void add_quaternion(Quaternion& q, const Quaternion& d) {
    q.x += d.x;
    q.y += d.y;
    q.z += d.z;
    q.w += d.w;
}

} // namespace

void BodyState::clear() {
    *this = BodyState{};
    // The value-initialised state has all-zero matrices and quaternion, which are no valid
    // rotation.
    rotation.setIdentity();
    orientation.setIdentity();
}

void BodyState::derivative(const BodyDefinition& definition, BodyState& out) const {
    // Wipes out before this state is read, so out must be a different object.
    out = BodyState{};
    out.position = velocity;
    out.velocity.setScaled(force, definition.inverseMass);
    Quaternion spin;
    spin.set(angularVelocity, 0.0f);
    out.orientation.setProduct(spin, orientation);
    out.orientation.scale(0.5f);
    float torqueSq = torque.x * torque.x + torque.y * torque.y + torque.z * torque.z;
    if (torqueSq > 0.0f) {
        Matrix3 r;
        // Built from orientation because addDerivative changes orientation without updating the
        // rotation matrix.
        r.setFromQuaternion(orientation);
        Matrix3 inverseInertia;
        phys_world_inverse_inertia(r, definition.bodyInverseInertia, inverseInertia);
        out.angularVelocity.setRotated(inverseInertia, torque);
        out.angularMomentum = torque;
    }
}

void BodyState::scaleDerivative(float k) {
    position.scale(k);
    velocity.scale(k);
    orientation.scale(k);
    angularVelocity.scale(k);
    angularMomentum.scale(k);
}

// Orientation is summed component by component and not normalised here; rotation and
// worldInverseInertia stay as they were.
void BodyState::addDerivative(const BodyState& d) {
    position.add(d.position);
    velocity.add(d.velocity);
    force.add(d.force);
    add_quaternion(orientation, d.orientation);
    angularVelocity.add(d.angularVelocity);
    angularMomentum.add(d.angularMomentum);
    torque.add(d.torque);
}

void BodyState::updateWorldInverseInertia(const BodyDefinition& definition) {
    phys_world_inverse_inertia(rotation, definition.bodyInverseInertia, worldInverseInertia);
}

void BodyState::setAngularVelocity(const Vector3& w) {
    angularVelocity = w;
    Matrix3 inertia;
    phys_invert_or_zero(worldInverseInertia, inertia);
    angularMomentum.setRotated(inertia, w);
}

void BodyState::worldToLocal(const Vector3& point, Vector3& out) const {
    Vector3 d = {point.x - position.x, point.y - position.y, point.z - position.z};
    out.setInverseRotated(rotation, d);
}

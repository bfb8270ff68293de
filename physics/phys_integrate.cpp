// The integrator: next states from current ones.
#include "physics/phys_integrate.h"

#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_inertia.h"
#include "physics/phys_world_tree.h"

namespace {

// Scratch records shared by every integration: the integrator allocates
// nothing per step and is not reentrant.
BodyState k1;
BodyState k2;
BodyState k3;
BodyState k4;
BodyState midState;
BodyState scaled;

// k = dt x derivative(s).
void rate(const BodyState& s, const BodyDefinition& definition, float dt, BodyState& k) {
    s.derivative(definition, k);
    k.scaleDerivative(dt);
}

// to += k x factor.
void add_scaled(BodyState& to, const BodyState& k, float factor) {
    // Scaling a copy keeps k whole, since the Runge-Kutta path uses k1, k2 and k3 twice: once for
    // a trial state and once in the final sum.
    scaled = k;
    scaled.scaleDerivative(factor);
    to.addDerivative(scaled);
}

const float SPEED_LIMIT = 100.0f;

} // namespace

// Advances one state by dt in one of three ways: straight-line motion, a single Euler step for
// RB_SIMPLE, or fourth-order Runge-Kutta. Without a definition, to is left as it was.
void RigidBody::integrateState(const BodyState& from, BodyState& to, float dt) {
    BodyDefinition* definition = bodyDefinition();
    if (definition == nullptr) {
        return;
    }
    float inverseMass = definition->inverseMass;
    if ((flags & RB_SIMPLE) != 0 && (definition->flags & BD_LINEAR) != 0) {
        // Position moves with the old velocity and orientation fields are not written. With dt
        // 0.1, velocity 10, force 20 and inverse mass 0.5, the position gains 1 and the velocity
        // becomes 11.
        to.position = from.position;
        to.position.addScaled(from.velocity, dt);
        to.velocity = from.velocity;
        to.velocity.addScaled(from.force, dt * inverseMass);
        to.time = from.time + dt;
        return;
    }
    if ((flags & RB_SIMPLE) != 0) {
        rate(from, *definition, dt, k1);
        to = from;
        to.addDerivative(k1);
    } else {
        // The slope is sampled at the start, twice at the middle and once at the end, each trial
        // state restarting from the original. The rates already contain dt, so the weights 1/6,
        // 1/3, 1/3, 1/6 only have to sum to 1.
        rate(from, *definition, dt, k1);
        midState = from;
        add_scaled(midState, k1, 0.5f);
        rate(midState, *definition, dt, k2);
        midState = from;
        add_scaled(midState, k2, 0.5f);
        rate(midState, *definition, dt, k3);
        midState = from;
        midState.addDerivative(k3);
        rate(midState, *definition, dt, k4);
        to = from;
        add_scaled(to, k1, 0.16666667f);
        add_scaled(to, k2, 0.33333334f);
        add_scaled(to, k3, 0.33333334f);
        add_scaled(to, k4, 0.16666667f);
    }
    // The displacement is a distance, added once and not multiplied by dt.
    to.position.add(from.displacement);

    // Adding derivatives takes the quaternion off unit length, and the rotation matrix is built
    // from it next.
    to.orientation.normalize();
    to.rotation.setFromQuaternion(to.orientation);
    if (definition->angularDamping < 0.0f) {
        to.angularMomentum.scale(1.0f + inverseMass * definition->angularDamping);
    }
    to.time = from.time + dt;
    // The order matters: the world tensor needs the new rotation, and the angular velocity needs
    // that tensor and the damped momentum.
    to.updateWorldInverseInertia(*definition);
    to.angularVelocity.setRotated(to.worldInverseInertia, to.angularMomentum);
    Vector3& v = to.velocity;
    if (v.x * v.x + v.y * v.y + v.z * v.z > SPEED_LIMIT * SPEED_LIMIT) {
        // Dividing by the length first keeps a velocity along one axis at
        // exactly the limit.
        v.normalize();
        v.scale(SPEED_LIMIT);
    }
}

// Steps a body and then its children, parents first, because an attached child reads its parent's
// next state. A body skipped by the first test does not pass the step on to its children.
void PhysicsWorld::integrateBody(RigidBody* body, float stepDt) {
    if ((body->flags & RB_DYNAMIC) == 0 || (body->flags & RB_ASLEEP) != 0 ||
        BodyDefinition::isMassless(body->bodyDefinition())) {
        return;
    }
    const BodyState& s = body->state();
    BodyState& n = body->otherState();
    if ((body->flags & RB_ATTACHED) != 0 && body->attachment != nullptr &&
        body->parent != nullptr) {
        const RigidBody* parent = body->parent;
        const BodyState& p = parent->otherState();
        const Attachment& a = *body->attachment;
        // An attached body is not integrated: its pose is the attachment's offset turned by the
        // parent's next rotation and added to the parent's next position.
        n.position.setRotated(p.rotation, a.position);
        n.position.add(p.position);
        n.orientation.setProduct(p.orientation, a.orientation);
        n.rotation.setFromQuaternion(n.orientation);
        n.time = p.time;
        parent->previousPointVelocity(&a.position, n.velocity);
        n.angularVelocity = p.angularVelocity;
    } else {
        // A next state that is already valid has been stepped, so a second call must not advance
        // it or its children again.
        if ((n.stateFlags & BS_VALID) != 0) {
            return;
        }
        body->integrateState(s, n, stepDt);
        body->pendingVelocity.setZero();
        body->pendingSpin.setZero();
        ++statistics[PHYS_STAT_INTEGRATIONS];
    }
    n.stateFlags |= BS_VALID;
    n.stateFlags &= ~BS_HANDLED;
    for (RigidBody* child = body->firstChild; child != nullptr; child = child->nextSibling) {
        integrateBody(child, stepDt);
    }
    // Id 0 marks a body without a node in the bounds tree, which has nothing to update.
    if (body->boundsNode.id() != 0) {
        phys_update_body_bounds(body);
    }
    phys_set_active_collision(body->attachmentRoot()->owner);
}

void phys_interpolate_state(const BodyState& a, const BodyState& b, BodyState& out, float t) {
    // At t = 1 the result is a, at t = 0 it is b; with t = 0.25, positions 8 and 4 give 5.
    float u = 1.0f - t;
    out.position.set(t * a.position.x + u * b.position.x, t * a.position.y + u * b.position.y,
                     t * a.position.z + u * b.position.z);
    out.orientation.setSlerp(b.orientation, a.orientation, t);
    out.rotation.setFromQuaternion(out.orientation);
    out.time = u * b.time + t * a.time;
}

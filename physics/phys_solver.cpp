// The impulse solver of contacts.
#include "physics/BodyDefinition.h"
#include "physics/ContactJoint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_contact_roots.h"
#include "physics/phys_vector_ops.h"

#include <cmath>
#include <initializer_list>

namespace {

// A contact farther apart than this is left alone.
const float RESOLVE_DISTANCE = 0.05f;
// Approach speeds up to this bounce nothing.
const float REST_SPEED = 0.2f;
// A resting contact closer than this is pushed apart while a root moves.
const float CORRECTION_DISTANCE = 0.03f;
const float CORRECTION_GAIN = 10.0f;
// A resting contact closer than this is pushed apart; farther, it only
// stops the approach.
const float TOUCHING_GAP = 0.02f;
// The gap the position correction aims at.
const float TARGET_GAP = 0.021f;
// The velocity bounds of the sleep test (squared, m/s and rad/s).
const float SLEEP_SPEED_SQ = 0.1f;
const float SLEEP_TURN_SQ = 0.001f;

// One side of a contact as the solver sees it.
struct Side {
    RigidBody* root;
    // The contact point in the root's axes.
    Vector3 point;
    // The same offset in world axes on the root's current state.
    Vector3 offset;
    bool usable;
    // Asleep and left so: the side counts in the resolution but takes
    // nothing from it and is not woken.
    bool held;
};

Side side_of(RigidBody* body, const Vector3& point) {
    Side side = {};
    side.root = phys_contact_root(body, point, side.point);
    side.usable = phys_contact_usable(side.root);
    if (side.root != nullptr) {
        side.offset.setRotated(side.root->state().rotation, side.point);
    }
    return side;
}

// The inverse mass of one side along unit direction d at its point.
float effective_inverse_mass(const Side& side, const Vector3& d) {
    if (side.root == nullptr) {
        return 0.0f;
    }
    const BodyState& s = side.root->state();
    Vector3 turn;
    turn.setRotated(s.worldInverseInertia, phys_cross(side.offset, d));
    return side.root->inverseMass() + phys_dot(d, phys_cross(turn, side.offset));
}

Vector3 next_point_velocity(const Side& side) {
    Vector3 v = {};
    if (side.root != nullptr) {
        side.root->previousPointVelocity(&side.point, v);
    }
    return v;
}

// The same with the changes the solver's forces since the last integration
// will make.
Vector3 pending_point_velocity(const Side& side) {
    Vector3 v = next_point_velocity(side);
    if (side.root != nullptr) {
        v.add(side.root->pendingVelocity);
        v.add(phys_cross(side.root->pendingSpin, side.offset));
    }
    return v;
}

// Adds force f at the side's point to its root, and the speed change it
// makes to the root's pending velocities.
void push_side(Side& side, const Vector3& f) {
    RigidBody* root = side.root;
    root->addForceAtLocalPoint(f, &side.point);
    float dt = phys_world->dt;
    root->pendingVelocity.addScaled(f, root->inverseMass() * dt);
    Vector3 spin;
    spin.setRotated(root->state().worldInverseInertia, phys_cross(side.offset, f));
    root->pendingSpin.addScaled(spin, dt);
}

// 1/2 m |v|^2 + 1/2 w^T I w with w in body axes.
float kinetic_energy(RigidBody& body) {
    BodyDefinition* d = body.bodyDefinition();
    const BodyState& s = body.state();
    float energy = 0.0f;
    if (d != nullptr && d->inverseMass > 0.0f) {
        energy = 0.5f * phys_dot(s.velocity, s.velocity) / d->inverseMass;
    }
    if (d != nullptr) {
        Vector3 w;
        w.setInverseRotated(s.rotation, s.angularVelocity);
        Vector3 iw;
        iw.setRotated(d->inertia, w);
        energy += 0.5f * phys_dot(w, iw);
    }
    return energy;
}

bool awake(const Side& side) {
    return side.usable && (side.root->flags & RB_ASLEEP) == 0;
}

// Whether side's root moves slowly enough on its next state to fall asleep.
bool resting(const Side& side) {
    const BodyState& n = side.root->otherState();
    return phys_dot(n.velocity, n.velocity) < SLEEP_SPEED_SQ &&
           phys_dot(n.angularVelocity, n.angularVelocity) < SLEEP_TURN_SQ;
}

void keep_asleep(Side& side) {
    side.held = side.usable && (side.root->flags & RB_ASLEEP) != 0;
}

bool takes(const Side& side) {
    return side.usable && !side.held;
}

bool next_valid(const Side& side) {
    return side.root == nullptr || (side.root->otherState().stateFlags & BS_VALID) != 0;
}

// Speed changes below this leave a resting contact as it is.
const float SOLVED_SPEED = 0.001f;
// Farther apart than the correction distance, a resting contact lets its
// bodies approach at least this fast, so that they come to rest inside the
// band below it instead of creeping towards its edge from above.
const float SETTLE_SPEED = 0.003f;

void push(Side& a, Side& b, const Vector3& onA) {
    if (takes(a)) {
        push_side(a, onA);
    }
    if (takes(b)) {
        push_side(b, phys_scaled(onA, -1.0f));
    }
}

// The speed change a force f along unit d makes at the contact.
float speed_of(const Side& a, const Side& b, const Vector3& f, float dt) {
    float size = f.length();
    if (size == 0.0f) {
        return 0.0f;
    }
    Vector3 d = phys_scaled(f, 1.0f / size);
    return size * (effective_inverse_mass(a, d) + effective_inverse_mass(b, d)) * dt;
}

// The displacement that opens the gap to TARGET_GAP, shared by the movable
// sides. Result: whether anything moved.
bool displace(Side& a, Side& b, const Vector3& normal, float distance) {
    if (distance >= TARGET_GAP) {
        return false;
    }
    float moved = 0.0f;
    if (a.root != nullptr) {
        moved += phys_dot(normal, a.root->state().displacement);
    }
    if (b.root != nullptr) {
        moved -= phys_dot(normal, b.root->state().displacement);
    }
    float gap = TARGET_GAP - distance - moved;
    if (gap <= 0.0f || !(a.usable || b.usable)) {
        return false;
    }
    float share = a.usable && b.usable ? gap * 0.5f : gap;
    if (takes(a)) {
        a.root->state().displacement.addScaled(normal, share);
    }
    if (takes(b)) {
        b.root->state().displacement.addScaled(normal, -share);
    }
    return true;
}

int finish(Side& a, Side& b, int result) {
    if (result == 0) {
        return 0;
    }
    for (Side* side : {&a, &b}) {
        if (takes(*side)) {
            side->root->otherState().stateFlags &= ~BS_VALID;
            if ((side->root->flags & RB_ASLEEP) != 0) {
                side->root->wake();
            }
        }
    }
    ++phys_world->impulseCount;
    return result;
}

} // namespace

namespace {

// The first resolution of the step starts from what the contact carried
// through the last one. Result: whether that moved anything.
bool carry(ContactJoint& c, Side& a, Side& b) {
    if (c.carriedStep == PhysicsWorld::stepCounter) {
        return false;
    }
    c.carriedStep = PhysicsWorld::stepCounter;
    c.bounceSpeed = 0.0f;
    Vector3 onA = phys_scaled(c.normal, c.carriedForce);
    onA.add(c.carriedFriction);
    if (speed_of(a, b, onA, phys_world->dt) < SOLVED_SPEED) {
        return false;
    }
    push(a, b, onA);
    return true;
}

// A resting contact: the force it carries along the normal is raised or
// lowered (never below 0) until the bodies no longer approach, or part at
// the correction or bounce speed; friction, carried likewise, is raised
// until the surfaces no longer slide, up to friction x the normal force.
// The forces change by what the next states still lack, so that a contact
// already carrying its load leaves them alone: a stack comes to rest.
int resolve_resting(ContactJoint& c, Side& a, Side& b) {
    float dt = phys_world->dt;
    c.impulse = 0.0f;
    const Vector3& normal = c.normal;
    bool carried = carry(c, a, b);
    Vector3 rel = phys_sub(pending_point_velocity(a), pending_point_velocity(b));
    float vn = phys_dot(rel, normal);
    float target = 0.0f;
    if (!(next_valid(a) && next_valid(b)) && c.distance < TOUCHING_GAP) {
        // An overlap is the displacement's to undo: pushed apart faster,
        // the bodies would leave each other with that speed.
        target = (CORRECTION_DISTANCE - std::fmax(c.distance, 0.0f)) * CORRECTION_GAIN;
    } else if (c.distance > CORRECTION_DISTANCE) {
        // Farther apart, the load comes down towards the correction distance.
        target = (CORRECTION_DISTANCE - c.distance) * CORRECTION_GAIN - SETTLE_SPEED;
    }
    if (vn < -REST_SPEED) {
        c.bounceSpeed = std::fmax(c.bounceSpeed, -c.restitution * (vn + REST_SPEED) - REST_SPEED);
    }
    if (c.bounceSpeed > 0.0f) {
        target = std::fmax(target, c.bounceSpeed);
    }
    float kn = effective_inverse_mass(a, normal) + effective_inverse_mass(b, normal);
    int result = 0;
    float force = std::fmax(0.0f, c.carriedForce + (target - vn) / kn / dt);
    Vector3 change = phys_scaled(normal, force - c.carriedForce);
    if (std::fabs(force - c.carriedForce) * kn * dt >= SOLVED_SPEED) {
        c.carriedForce = force;
        result = 1;
    } else {
        change = Vector3{};
    }

    // Friction in the tangent plane, what is carried first.
    Vector3 wanted = c.carriedFriction;
    wanted.addScaled(normal, -phys_dot(wanted, normal));
    Vector3 vt = rel;
    vt.addScaled(normal, -vn);
    float slide = phys_dot(vt, vt);
    if (slide > 1e-8f) {
        float speed = std::sqrt(slide);
        Vector3 t = phys_scaled(vt, 1.0f / speed);
        float kt = effective_inverse_mass(a, t) + effective_inverse_mass(b, t);
        wanted.addScaled(t, -speed / kt / dt);
    }
    float most = c.friction * c.carriedForce;
    bool sliding = false;
    float size = wanted.length();
    if (size > most) {
        wanted = size > 0.0f ? phys_scaled(wanted, most / size) : Vector3{};
        sliding = true;
    }
    Vector3 frictionChange = phys_sub(wanted, c.carriedFriction);
    if (speed_of(a, b, frictionChange, dt) >= SOLVED_SPEED) {
        c.carriedFriction = wanted;
        change.add(frictionChange);
        result = sliding ? 2 : 1;
    }
    if (result != 0) {
        push(a, b, change);
    }
    if (carried && result == 0) {
        result = 1;
    }
    bool moved = displace(a, b, normal, c.distance);
    if (moved && result == 0) {
        result = 1;
    }
    return finish(a, b, result);
}

// A resting contact out of reach gives back what it carries.
int release_carried(ContactJoint& c, Side& a, Side& b) {
    if (c.carriedForce == 0.0f && c.carriedFriction.length() == 0.0f) {
        return 0;
    }
    Vector3 onA = phys_scaled(c.normal, -c.carriedForce);
    onA.addScaled(c.carriedFriction, -1.0f);
    c.carriedForce = 0.0f;
    c.carriedFriction = Vector3{};
    if (c.carriedStep != PhysicsWorld::stepCounter) {
        // Not applied in this step yet: there is nothing to take back.
        return 0;
    }
    push(a, b, onA);
    return finish(a, b, 1);
}

} // namespace

void ContactJoint::carryForces() {
    if (type != JOINT_RESTING_CONTACT || distance > RESOLVE_DISTANCE) {
        return;
    }
    Side a = side_of(firstBody(), pointA);
    Side b = side_of(secondBody(), pointB);
    if (!awake(a) && !awake(b)) {
        return;
    }
    if ((a.root != nullptr && (a.root->flags & RB_SEPARATE) != 0) ||
        (b.root != nullptr && (b.root->flags & RB_SEPARATE) != 0)) {
        return;
    }
    a.held = !awake(a);
    b.held = !awake(b);
    if (carry(*this, a, b)) {
        finish(a, b, 1);
    }
}

int ContactJoint::resolveImpulse() {
    if (type != JOINT_NEW_CONTACT && type != JOINT_RESTING_CONTACT) {
        return 0;
    }
    Side a = side_of(firstBody(), pointA);
    Side b = side_of(secondBody(), pointB);
    if (distance > RESOLVE_DISTANCE) {
        if (type == JOINT_RESTING_CONTACT) {
            a.held = !awake(a);
            b.held = !awake(b);
            return release_carried(*this, a, b);
        }
        return 0;
    }
    if (!awake(a) && !awake(b)) {
        return 0;
    }
    if (type == JOINT_RESTING_CONTACT) {
        // A body at rest against a sleeping one resolves as usual, but the
        // sleeper takes no share and stays asleep; one that moves wakes it.
        if (awake(a) && resting(a)) {
            keep_asleep(b);
        }
        if (awake(b) && resting(b)) {
            keep_asleep(a);
        }
    }
    bool separateA = a.root != nullptr && (a.root->flags & RB_SEPARATE) != 0;
    bool separateB = b.root != nullptr && (b.root->flags & RB_SEPARATE) != 0;
    if (separateA || separateB) {
        // Such a root takes no impulse, but its owner hears of the impact.
        if (type == JOINT_NEW_CONTACT) {
            impulse = (separateA ? a.root : b.root)->eventThreshold * 1.1f;
        }
        return 0;
    }
    if (type == JOINT_RESTING_CONTACT) {
        return resolve_resting(*this, a, b);
    }

    Vector3 rel = phys_sub(next_point_velocity(a), next_point_velocity(b));
    float vn = phys_dot(rel, normal);
    float m = 0.0f;
    if (vn < -REST_SPEED) {
        m = -(restitution + 1.0f) * (vn + REST_SPEED);
    }

    float dt = phys_world->dt;
    int result = 0;
    if (m <= 0.0f) {
        impulse = 0.0f;
    } else {
        float kn = effective_inverse_mass(a, normal) + effective_inverse_mass(b, normal);
        impulse = m / kn;
        if (takes(a)) {
            a.root->applyImpulseAtLocalPoint(phys_scaled(normal, impulse), &a.point);
            a.root->state().kineticEnergy = kinetic_energy(*a.root);
        }
        if (takes(b)) {
            b.root->applyImpulseAtLocalPoint(phys_scaled(normal, -impulse), &b.point);
            b.root->state().kineticEnergy = kinetic_energy(*b.root);
        }
        result = 1;

        float jn = m / kn / dt;
        if (jn > 0.001f && friction > 0.0f) {
            Vector3 vt = rel;
            vt.addScaled(normal, -vn);
            float slide = phys_dot(vt, vt);
            if (slide > 0.001f) {
                float speed = std::sqrt(slide);
                Vector3 t = phys_scaled(vt, 1.0f / speed);
                float kt = effective_inverse_mass(a, t) + effective_inverse_mass(b, t);
                float ff = speed / kt / dt;
                if (ff > jn * friction) {
                    ff = jn * friction;
                    result = 2;
                }
                if (takes(a)) {
                    a.root->addForceAtLocalPoint(phys_scaled(t, -ff), &a.point);
                }
                if (takes(b)) {
                    b.root->addForceAtLocalPoint(phys_scaled(t, ff), &b.point);
                }
            }
        }
    }
    if (displace(a, b, normal, distance) && result == 0) {
        result = 1;
    }
    return finish(a, b, result);
}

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

} // namespace

int ContactJoint::resolveImpulse() {
    if (type != JOINT_NEW_CONTACT && type != JOINT_RESTING_CONTACT) {
        return 0;
    }
    if (distance > RESOLVE_DISTANCE) {
        return 0;
    }
    Side a = side_of(firstBody(), pointA);
    Side b = side_of(secondBody(), pointB);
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

    Vector3 rel = phys_sub(next_point_velocity(a), next_point_velocity(b));
    float vn = phys_dot(rel, normal);
    float m = 0.0f;
    float c = 0.0f;
    if (type == JOINT_NEW_CONTACT) {
        if (vn < -REST_SPEED) {
            m = -(restitution + 1.0f) * (vn + REST_SPEED);
        }
    } else {
        if (!(next_valid(a) && next_valid(b)) && distance < CORRECTION_DISTANCE) {
            c = (CORRECTION_DISTANCE - distance) * CORRECTION_GAIN;
        }
        if (vn < -REST_SPEED) {
            c -= (restitution + 1.0f) * (vn + REST_SPEED);
        }
    }

    float dt = phys_world->dt;
    int result = 0;
    if (m + c <= 0.0f) {
        impulse = 0.0f;
    } else {
        float kn = effective_inverse_mass(a, normal) + effective_inverse_mass(b, normal);
        impulse = m / kn;
        if (m > 0.0f) {
            if (takes(a)) {
                a.root->applyImpulseAtLocalPoint(phys_scaled(normal, impulse), &a.point);
                a.root->state().kineticEnergy = kinetic_energy(*a.root);
            }
            if (takes(b)) {
                b.root->applyImpulseAtLocalPoint(phys_scaled(normal, -impulse), &b.point);
                b.root->state().kineticEnergy = kinetic_energy(*b.root);
            }
        }
        if (c > 0.0f) {
            float f = c / kn / dt;
            if (takes(a)) {
                a.root->addForceAtLocalPoint(phys_scaled(normal, f), &a.point);
            }
            if (takes(b)) {
                b.root->addForceAtLocalPoint(phys_scaled(normal, -f), &b.point);
            }
        }
        result = 1;

        float jn = (m + c) / kn / dt;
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

    if (distance < TARGET_GAP) {
        float moved = 0.0f;
        if (a.root != nullptr) {
            moved += phys_dot(normal, a.root->state().displacement);
        }
        if (b.root != nullptr) {
            moved -= phys_dot(normal, b.root->state().displacement);
        }
        float gap = TARGET_GAP - distance - moved;
        if (gap > 0.0f && (a.usable || b.usable)) {
            float share = a.usable && b.usable ? gap * 0.5f : gap;
            if (takes(a)) {
                a.root->state().displacement.addScaled(normal, share);
            }
            if (takes(b)) {
                b.root->state().displacement.addScaled(normal, -share);
            }
            result = result == 0 ? 1 : result;
        } else if (result == 0) {
            return 0;
        }
    } else if (result == 0) {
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

/*
 * Works out one step of tyre friction between two bodies and applies it as a pair of opposite
 * forces. Both contact points are first carried up to the attachment roots, whose mass and
 * velocity decide the result. The slip velocity and the combined inverse mass along it give the
 * force that would stop the slip in one step; the force to transmit is added, and the sum is cut
 * to the friction limit and then by an impulse bound. The caller fills the inputs before each
 * apply and reads slipRatio and frictionForce afterwards.
 */
#include "physics/WheelContact.h"

#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_attachment_root.h"
#include "physics/phys_vector_ops.h"

#include <cmath>

namespace {

// One side of the tyre carried up to its attachment root.
struct TyreSide {
    RigidBody* root;
    // The contact point in the root's axes.
    Vector3 point;
    // The point relative to the root's origin, world axes.
    Vector3 offset;
    // The root exists and has mass.
    bool usable;
};

TyreSide side_of(RigidBody* body, const Vector3& point) {
    TyreSide side = {nullptr, point, {0.0f, 0.0f, 0.0f}, false};
    side.root = phys_attachment_root(body, point, side.point);
    if (side.root != nullptr) {
        side.usable = !BodyDefinition::isMassless(side.root->bodyDefinition());
        side.root->localToWorldVector(&side.point, side.offset);
    }
    return side;
}

bool is_awake(const TyreSide& side) {
    return side.usable && (side.root->flags & RB_ASLEEP) == 0;
}

// A missing root counts as standing still, while a massless root still contributes its motion, so
// moving ground without mass changes the slip.
Vector3 velocity_of(const TyreSide& side) {
    Vector3 v = {0.0f, 0.0f, 0.0f};
    if (side.root != nullptr) {
        side.root->pointVelocity(&side.point, v);
    }
    return v;
}

// The side's share of the inverse mass along t.
float inverse_mass_along(const TyreSide& side, const Vector3& t) {
    // A side without mass adds nothing, which makes it behave as immovable.
    if (!side.usable) {
        return 0.0f;
    }
    Vector3 w;
    w.setRotated(side.root->state().worldInverseInertia, phys_cross(side.offset, t));
    return side.root->inverseMass() + phys_dot(t, phys_cross(w, side.offset));
}

// Fs's component along w multiplied by k.
void scale_along(Vector3& fs, const Vector3& w, float k) {
    fs.addScaled(w, phys_dot(fs, w) * (k - 1.0f));
}

} // namespace

int WheelContact::apply() {
    float fn = phys_dot(inputForce, normal);
    // Both outputs are cleared before the early returns, so a call that applies nothing reports
    // zero and not the result of the previous call.
    frictionForce.setZero();
    slipRatio = 0.0f;
    if (fn < 0.001f) {
        return 0;
    }
    Vector3 tangentialInput = phys_sub(inputForce, phys_scaled(normal, fn));

    TyreSide a = side_of(firstBody(), pointA);
    TyreSide b = side_of(secondBody(), pointB);
    // Passing this test means at least one side has mass, which the division by kt below depends
    // on.
    if (!is_awake(a) && !is_awake(b)) {
        return 0;
    }
    Vector3 rel = velocity_of(a);
    rel.add(treadVelocity);
    rel = phys_sub(rel, velocity_of(b));
    Vector3 vt = phys_sub(rel, phys_scaled(normal, phys_dot(rel, normal)));
    float slipSq = phys_dot(vt, vt);
    if (slipSq <= 0.000001f) {
        return 0;
    }
    float slip = std::sqrt(slipSq);
    Vector3 t = phys_scaled(vt, 1.0f / slip);
    float kt = inverse_mass_along(a, t) + inverse_mass_along(b, t);
    float dt = phys_world->dt;

    float limit = frictionLimit;
    float stopping = slip / (kt * dt);
    Vector3 fs;
    if (limit >= 0.0f) {
        fs = phys_scaled(t, stopping);
    } else {
        // Drag grows with the square of the stopping force: a limit of -0.01 and a stopping force
        // of 50 give 0.01 * 2500 = 25. The limit of 2 then bounds it at twice the normal force.
        fs = phys_scaled(t, -limit * stopping * stopping);
        limit = 2.0f;
    }
    fs.add(tangentialInput);

    Vector3 w = {0.0f, 0.0f, 0.0f};
    bool ellipse = lateralRatio != 1.0f;
    if (ellipse) {
        RigidBody* wheel = firstBody();
        if (wheel != nullptr) {
            wheel->localToWorldVector(&lateralAxis, w);
        }
        w = phys_sub(w, phys_scaled(normal, phys_dot(w, normal)));
        float length = w.length();
        // Without a wheel, or with the lateral axis along the normal, w stays zero and both
        // scalings leave fs unchanged.
        if (length != 0.0f) {
            w.scale(1.0f / length);
        }
        // Stretching the lateral part turns the ellipse into a circle, so one length test serves
        // both directions. With a ratio of 0.5, a lateral 30 is tested as 60 and halved again
        // after the cut.
        scale_along(fs, w, 1.0f / lateralRatio);
    }
    float available = fn * limit;
    float requiredSq = phys_dot(fs, fs);
    if (available * available < requiredSq) {
        // A required 200 against an available 100 gives a slipRatio of 2 and a factor of 0.475,
        // leaving 95.
        slipRatio = std::sqrt(requiredSq) / available;
        fs.scale(0.95f / slipRatio);
    }
    if (ellipse) {
        scale_along(fs, w, lateralRatio);
    }

    // d is the impulse that would stop the slip. If fs * dt equals d, q is 1.5 d and fs is scaled
    // by 0.5 / 1.5, to a third; however large fs grows along d, its impulse stays below half of d.
    Vector3 d = phys_scaled(vt, 1.0f / kt);
    Vector3 q = phys_scaled(fs, dt);
    q.addScaled(d, 0.5f);
    float qSq = phys_dot(q, q);
    float dSq = phys_dot(d, d);
    if (qSq > 0.25f * dSq) {
        fs.scale(0.5f * std::sqrt(dSq) / std::sqrt(qSq));
    }

    frictionForce = fs;
    if (a.usable) {
        a.root->addForceAtLocalPoint(phys_scaled(fs, -1.0f), &a.point);
    }
    if (b.usable) {
        b.root->addForceAtLocalPoint(fs, &b.point);
    }
    return 1;
}

int WheelContact::applyForces() {
    return 0;
}

int WheelContact::isValid() {
    return firstBody() != nullptr && secondBody() != nullptr ? 1 : 0;
}

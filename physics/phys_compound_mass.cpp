// The compound mass of a body and its attached children.
#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_body_bound.h"
#include "physics/phys_compound_shape.h"
#include "physics/phys_inertia.h"

#include <cmath>

namespace {

// Below this squared offset the centre counts as the body origin.
const float CENTRE_TOLERANCE_SQ = 0.00001f;
// A sum S whose determinant is below this fraction of its largest element
// cubed is singular up to rounding: the children are points on one line.
const float SINGULAR_RATIO = 1e-6f;

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// s += m (|r|^2 I - r r^T): the parallel-axis term of mass m at offset r.
void add_parallel_axis(Matrix3& s, float m, const Vector3& r) {
    const float v[3] = {r.x, r.y, r.z};
    float lengthSq = dot(r, r);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            s.m[i][j] += m * ((i == j ? lengthSq : 0.0f) - v[i] * v[j]);
        }
    }
}

bool is_finite(const Matrix3& a) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (!std::isfinite(a.m[i][j])) {
                return false;
            }
        }
    }
    return true;
}

// The child's own inertia in the parent's axes, R I R^T. A child whose inverse
// inertia is singular or not finite (a shape without size) has none: zero.
void child_inertia(const BodyDefinition& child, const Matrix3& rotation, Matrix3& out) {
    Matrix3 own;
    if (!is_finite(child.bodyInverseInertia) ||
        phys_invert_or_zero(child.bodyInverseInertia, own) == 0 || !is_finite(own)) {
        out.setZero();
        return;
    }
    phys_world_inverse_inertia(rotation, own, out);
}

// The inverse of the inertia sum, or zero (and a zero inertia) when the sum is
// singular: such a compound does not turn rather than turning infinitely fast.
void invert_sum(const Matrix3& sum, BodyDefinition& definition) {
    float largest = 0.0f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            largest = std::fmax(largest, std::fabs(sum.m[i][j]));
        }
    }
    Matrix3 cofactors;
    cofactors.setCofactors(sum);
    float det = sum.m[0][0] * cofactors.m[0][0] + sum.m[0][1] * cofactors.m[0][1] +
                sum.m[0][2] * cofactors.m[0][2];
    if (!is_finite(sum) || !(std::fabs(det) > SINGULAR_RATIO * largest * largest * largest) ||
        phys_invert_or_zero(sum, definition.bodyInverseInertia) == 0) {
        definition.bodyInverseInertia.setZero();
        definition.inertia.setZero();
        return;
    }
    definition.inertia = sum;
    for (int r = 0; r < 3; ++r) {
        definition.inertia.m[r][3] = 0.0f;
    }
}

// Steps 2 and 3: the mass, centre and inertia of the children with mass,
// written into the body's definition. Result: the centre, parent axes.
Vector3 sum_children(RigidBody& body, BodyDefinition& definition) {
    float total = 0.0f;
    Vector3 centre = {0.0f, 0.0f, 0.0f};
    Matrix3 sum;
    sum.setZero();
    for (RigidBody* child = body.firstChild; child != nullptr; child = child->nextSibling) {
        const BodyDefinition* own = child->bodyDefinition();
        if (own == nullptr || own->inverseMass == 0.0f || child->attachment == nullptr) {
            continue;
        }
        const Attachment& a = *child->attachment;
        float m = 1.0f / own->inverseMass;
        Vector3 next = centre;
        next.scale(total);
        next.addScaled(a.position, m);
        next.scale(1.0f / (total + m));
        Vector3 shift = {next.x - centre.x, next.y - centre.y, next.z - centre.z};
        add_parallel_axis(sum, total, shift);
        Matrix3 inertia;
        child_inertia(*own, a.rotation, inertia);
        Vector3 r = {a.position.x - next.x, a.position.y - next.y, a.position.z - next.z};
        add_parallel_axis(inertia, m, r);
        sum.add(inertia);
        centre = next;
        total += m;
    }
    if (total > 0.0f) {
        definition.inverseMass = 1.0f / total;
        invert_sum(sum, definition);
        definition.flags &= ~BD_MASSLESS;
        definition.linearDamping = -0.005f * total;
        definition.angularDamping = -0.01f * total;
    } else {
        definition.inverseMass = 0.0f;
        definition.bodyInverseInertia.setZero();
        definition.inertia.setZero();
        definition.flags |= BD_MASSLESS;
        definition.linearDamping = 0.0f;
        definition.angularDamping = 0.0f;
    }
    return centre;
}

// Step 5: the body origin moves to the centre c (body axes); every child keeps
// its place in the world.
void move_origin(RigidBody& body, const Vector3& c) {
    for (RigidBody* child = body.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->attachment != nullptr) {
            child->attachment->position.addScaled(c, -1.0f);
        }
    }
    BodyState& s = body.state();
    Vector3 offset;
    offset.setRotated(s.rotation, c);
    s.position.add(offset);
    body.otherState().position = s.position;
    if ((body.flags & RB_ATTACHED) != 0 && body.attachment != nullptr) {
        Vector3 own;
        own.setRotated(body.attachment->rotation, c);
        body.attachment->position.add(own);
    }
}

} // namespace

void PhysicsWorld::updateCompoundMass(RigidBody* body) {
    BodyDefinition* definition = body != nullptr ? body->bodyDefinition() : nullptr;
    if (definition == nullptr) {
        return;
    }
    Vector3 centre = {0.0f, 0.0f, 0.0f};
    if ((body->flags & RB_MASSFROMSHAPE) == 0) {
        centre = sum_children(*body, *definition);
    }
    phys_build_compound_shape(*body, centre);
    if ((body->flags & RB_MASSFROMSHAPE) == 0 && dot(centre, centre) > CENTRE_TOLERANCE_SQ) {
        move_origin(*body, centre);
    }
    for (BodyState& s : body->states) {
        s.updateWorldInverseInertia(*definition);
    }
    body->eventThreshold =
        definition->inverseMass != 0.0f ? 0.1f / definition->inverseMass : 1000.0f;
    if ((body->flags & RB_ATTACHED) != 0 && body->parent != nullptr) {
        updateCompoundMass(body->parent);
    }
    const CollisionShape* shape = definition->collisionShape();
    phys_set_sphere_bound(body->boundsNode, body->state().position,
                          shape != nullptr ? shape->boundingRadius : 0.0f);
}

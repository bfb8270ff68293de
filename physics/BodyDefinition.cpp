/*
 * Derives a body's inverse inertia, its inverse and the shape's volume from the shape's type, its
 * sizes and the inverse mass. Boxes and capsules are worked out in place as diagonal tensors,
 * while spheres and hulls branch off to their own methods, and a hull without usable volume falls
 * back to the sphere. Results go both to the definition and to the linked shape, so inverseMass
 * and the shape must be set first.
 */
#include "physics/BodyDefinition.h"

#include "physics/CollisionShape.h"
#include "physics/phys_inertia.h"
#include "physics/phys_mesh_mass_properties.h"

namespace {

const float SPHERE_VOLUME = 4.1887903f; // 4/3 pi

// numerator / divisor, or 0 when the divisor is 0.
float term(float numerator, float divisor) {
    return divisor != 0.0f ? numerator / divisor : 0.0f;
}

// The capsule's inverse inertia about an axis across its segment.
float capsule_cross_term(float mass, float halfLength, float radius) {
    float length = 2.0f * halfLength;
    // Solid cylinder about a transverse axis, m(L²/12 + r²/4), end caps not counted. Mass 12,
    // halfLength 1 and radius 0 give 12 x 4/12 = 4, so the result is 0.25.
    return term(1.0f, mass * (length * length * 0.083333336f + radius * radius * 0.25f));
}

void set_diagonal(Matrix3& m, float xx, float yy, float zz) {
    m.setZero();
    m.m[0][0] = xx;
    m.m[1][1] = yy;
    m.m[2][2] = zz;
}

} // namespace

BodyDefinition::~BodyDefinition() {
    shape.release();
}

CollisionShape* BodyDefinition::collisionShape() const {
    return shape.get<CollisionShape>();
}

// Reads the flag alone, while the mass properties go by inverseMass == 0, so the two have to
// agree.
bool BodyDefinition::isMassless(const BodyDefinition* definition) {
    return definition == nullptr || (definition->flags & BD_MASSLESS) != 0;
}

void BodyDefinition::computeMassProperties() {
    CollisionShape* s = collisionShape();
    if (s == nullptr) {
        bodyInverseInertia.setZero();
        inertia.setZero();
        return;
    }
    if (s->type == SHAPE_SPHERE) {
        setSphereMassProperties(s->radius);
        return;
    }
    if (s->type == SHAPE_HULL) {
        computeHullMassProperties(*s);
        return;
    }
    float a = s->boxHalfExtents.x;
    float b = s->boxHalfExtents.y;
    float c = s->boxHalfExtents.z;
    // Volume does not depend on mass, so it is set ahead of the zero-mass return. Half extents 1,
    // 2, 3 give 8 x 6 = 48.
    if (s->type >= SHAPE_CAPSULE_X && s->type <= SHAPE_CAPSULE_Z) {
        s->volume = 0.0f;
    } else if (s->type == SHAPE_BOX) {
        s->volume = 8.0f * a * b * c;
    }
    bodyInverseInertia.setZero();
    if (inverseMass == 0.0f) {
        inertia.setZero();
        return;
    }
    float m = 1.0f / inverseMass;
    switch (s->type) {
    case SHAPE_CAPSULE_X:
    case SHAPE_CAPSULE_Y:
    case SHAPE_CAPSULE_Z: {
        float r = s->sweptRadius;
        // Inverse of a cylinder's m r²/2 about its own axis.
        float along = term(2.0f, m * r * r);
        float across = capsule_cross_term(m, s->halfLength, r);
        if (s->type == SHAPE_CAPSULE_X) {
            set_diagonal(bodyInverseInertia, along, across, across);
        } else if (s->type == SHAPE_CAPSULE_Y) {
            set_diagonal(bodyInverseInertia, across, along, across);
        } else {
            set_diagonal(bodyInverseInertia, across, across, along);
        }
        break;
    }
    case SHAPE_BOX:
        // With half extents the inertia about x is m(b² + c²)/3. Mass 3, b = 1 and c = 2 give 3 /
        // 15 = 0.2.
        set_diagonal(bodyInverseInertia, term(3.0f, m * (b * b + c * c)),
                     term(3.0f, m * (a * a + c * c)), term(3.0f, m * (a * a + b * b)));
        break;
    default:
        break;
    }
    phys_invert_or_zero(bodyInverseInertia, inertia);
}

void BodyDefinition::computeHullMassProperties(CollisionShape& s) {
    Matrix3 unitInverse;
    // The vertex count is tested first, so an empty hull is not integrated.
    if (s.vertexCount == 0 || phys_mesh_mass_properties(s, unitInverse, &s.coreOffset) != 0) {
        // A flat or degenerate mesh has no volume to integrate; a sphere about
        // it gives finite inertia, and it adds nothing to buoyancy.
        setSphereMassProperties(s.boundingRadius);
        // Must follow the call above, which stores the sphere's volume.
        s.volume = 0.0f;
        return;
    }
    bodyInverseInertia = unitInverse;
    // Inverse inertia scales with 1 / mass, so a zero inverse mass gives the zero matrix without a
    // separate branch.
    bodyInverseInertia.scale(inverseMass);
    for (int r = 0; r < 3; ++r) {
        bodyInverseInertia.m[r][3] = 0.0f;
    }
    phys_invert_or_zero(bodyInverseInertia, inertia);
}

void BodyDefinition::setSphereMassProperties(float r) {
    CollisionShape* s = collisionShape();
    if (inverseMass == 0.0f) {
        bodyInverseInertia.setZero();
        inertia.setZero();
    } else {
        float m = 1.0f / inverseMass;
        // Inverse of a solid sphere's 2/5 m r². Mass 10 and radius 0.5 give 2.5 / 2.5 = 1.
        float k = term(2.5f, m * r * r);
        set_diagonal(bodyInverseInertia, k, k, k);
        phys_invert_or_zero(bodyInverseInertia, inertia);
    }
    if (s != nullptr) {
        s->volume = SPHERE_VOLUME * r * r * r;
        s->coreOffset.setZero();
    }
}

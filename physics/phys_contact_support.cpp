// Contact points of cores resting face to face.
#include "physics/phys_contact_support.h"

#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "physics/ContactJoint.h"
#include "physics/Polyhedron.h"
#include "physics/phys_vector_ops.h"

namespace {

// Vertices at most this much farther from the face than the contact's point
// still carry the body.
const float SUPPORT_TOLERANCE = 0.02f;
// A face beside an edge counts when its normal is this close to the contact
// normal (cosine).
const float FACE_ALIGNMENT = 0.99f;
// Slack of the tests against a face's edge planes (vertices on a shared edge
// count for both faces).
const float EDGE_SLACK = 1e-4f;

// A point of one body's axes in the other's: Rtoᵀ (Rfrom p + pfrom - pto).
Vector3 into_axes(const BodyState& from, const BodyState& to, const Vector3& p) {
    Vector3 world;
    world.setRotated(from.rotation, p);
    world.add(phys_sub(from.position, to.position));
    Vector3 out;
    out.setInverseRotated(to.rotation, world);
    return out;
}

// The face of feature (a face, or one beside an edge) whose world normal is
// closest to towards (world axes); null when none lies within FACE_ALIGNMENT.
const PolyFeature* facing_face(const PolyFeature* feature, const BodyState& state,
                               const Vector3& towards) {
    const PolyFeature* best = nullptr;
    float bestAlignment = FACE_ALIGNMENT;
    auto consider = [&](const PolyFeature* face) {
        Vector3 n;
        n.setRotated(state.rotation, face->vector);
        float alignment = phys_dot(n, towards);
        if (alignment >= bestAlignment) {
            best = face;
            bestAlignment = alignment;
        }
    };
    if (feature->type == POLY_FACE) {
        consider(feature);
    } else if (feature->type == POLY_EDGE) {
        for (int i = 0; i < feature->neighbourCount; ++i) {
            if (feature->neighbours[i].feature->type == POLY_FACE) {
                consider(feature->neighbours[i].feature);
            }
        }
    }
    return best;
}

bool over_face(const PolyFeature* face, const Vector3& q) {
    for (int i = 0; i < face->neighbourCount; ++i) {
        const PolyNeighbour& edge = face->neighbours[i];
        if (phys_dot(phys_sub(q, *edge.planePoint), edge.planeNormal) < -EDGE_SLACK) {
            return false;
        }
    }
    return true;
}

// The shift along the face, in the resting body's axes, that takes point
// (on that body's surface, swept radius r) to the centre of the core's
// vertices that are no more than SUPPORT_TOLERANCE farther from the face than
// the point's core: of all of them when that centre lies over the face, else
// of those over the face; zero when the centre found rests on fewer than two
// vertices. towardsFace is the world direction from the resting body to the
// face.
Vector3 support_shift(const Polyhedron& core, const Vector3& point, float r,
                      const BodyState& restingState, const BodyState& faceState,
                      const PolyFeature* face, const Vector3& towardsFace) {
    Vector3 d;
    d.setInverseRotated(restingState.rotation, towardsFace);
    float lowest = phys_dot(point, d) - r - SUPPORT_TOLERANCE;
    Vector3 sum = {};
    int count = 0;
    Vector3 overSum = {};
    int overCount = 0;
    // The core's own vertex features: a static triangle's core lies over its
    // list's whole vertex array.
    for (int i = 0; i < core.featureCount; ++i) {
        if (core.features[i].type != POLY_VERTEX) {
            continue;
        }
        const Vector3& p = *core.features[i].point;
        if (phys_dot(p, d) < lowest) {
            continue;
        }
        sum.add(p);
        ++count;
        if (over_face(face, into_axes(restingState, faceState, p))) {
            overSum.add(p);
            ++overCount;
        }
    }
    Vector3 centre = phys_scaled(sum, 1.0f / float(count > 0 ? count : 1));
    if (count < 2 || !over_face(face, into_axes(restingState, faceState, centre))) {
        if (overCount < 2) {
            return Vector3{};
        }
        centre = phys_scaled(overSum, 1.0f / float(overCount));
    }
    Vector3 shift = phys_sub(centre, point);
    shift.addScaled(d, -phys_dot(shift, d));
    return shift;
}

// Slides the resting side's point by shift (its axes) and the face side's
// point by the same world offset.
void slide(Vector3& restingPoint, Vector3& facePoint, const Vector3& shift,
           const BodyState& restingState, const BodyState& faceState) {
    Vector3 world;
    world.setRotated(restingState.rotation, shift);
    Vector3 faceShift;
    faceShift.setInverseRotated(faceState.rotation, world);
    restingPoint.add(shift);
    facePoint.add(faceShift);
}

} // namespace

void phys_spread_contact_points(ContactJoint& contact, const BodyState& stateA,
                                const BodyState& stateB, const CollisionShape& shapeA,
                                const CollisionShape& shapeB) {
    PolyFeature* fa = contact.featureA;
    PolyFeature* fb = contact.featureB;
    if (fa == nullptr || fb == nullptr) {
        return;
    }
    // The normal points from B towards A: A rests on a face of B that faces
    // along +normal, B on a face of A that faces along -normal.
    Vector3 down = phys_scaled(contact.normal, -1.0f);
    if (fa->type != POLY_FACE) {
        if (const PolyFeature* face = facing_face(fb, stateB, contact.normal)) {
            Vector3 shift = support_shift(shapeA.core, contact.pointA, shapeA.sweptRadius, stateA,
                                          stateB, face, down);
            slide(contact.pointA, contact.pointB, shift, stateA, stateB);
            return;
        }
    }
    if (fb->type != POLY_FACE) {
        if (const PolyFeature* face = facing_face(fa, stateA, down)) {
            Vector3 shift = support_shift(shapeB.core, contact.pointB, shapeB.sweptRadius, stateB,
                                          stateA, face, contact.normal);
            slide(contact.pointB, contact.pointA, shift, stateB, stateA);
        }
    }
}

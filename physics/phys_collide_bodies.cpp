// Contact generation between two bodies: bounding spheres, compounds, touch
// bodies, and the time-of-impact search over the step on the convex cores.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PairCache.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_contact_pairs.h"
#include "physics/phys_contact_roots.h"
#include "physics/phys_core_penetration.h"
#include "physics/phys_deep_overlap.h"
#include "physics/phys_integrate.h"
#include "physics/phys_shape_features.h"
#include "physics/phys_vector_ops.h"

#include <cmath>

namespace {

const float BOUNDING_MARGIN = 0.05f;
const float CONTACT_TOLERANCE = 0.02f;
const int MAX_EVALUATIONS = 10;
// Rounding room of the plain-gap test below.
const float APART_ROOM = 1e-4f;

const CollisionShape* shape_of(const RigidBody* body) {
    BodyDefinition* definition = body->bodyDefinition();
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

bool has(const RigidBody* body, unsigned flag) {
    return (body->flags & flag) != 0;
}

// The shape a swept-point body is tested with on one side of a pair: a
// capsule whose core is the path the body travels in the step, seen from its
// end position. Rebuilt on every use, since the body's states change from
// one pass and step to the next. Its features are never kept by a contact or
// the pair cache: the next build frees them.
const CollisionShape& swept_shape(int side, const RigidBody& body, const CollisionShape& own) {
    static CollisionShape shapes[2];
    CollisionShape& shape = shapes[side];
    const BodyState& next = body.otherState();
    Vector3 w;
    w.setInverseRotated(next.rotation, phys_sub(body.state().position, next.position));
    shape.type = SHAPE_CAPSULE_Z;
    shape.sweptRadius = own.sweptRadius;
    shape.boundingRadius = w.length() + own.sweptRadius;
    shape.core.buildSegment(Vector3{0.0f, 0.0f, 0.0f}, w);
    return shape;
}

// The state of body at fraction f of the step: interpolated for a dynamic
// body, else its next state.
const BodyState& state_at(const RigidBody& body, BodyState& scratch, float f) {
    if (!has(&body, RB_DYNAMIC)) {
        return body.otherState();
    }
    scratch = body.otherState();
    phys_interpolate_state(body.otherState(), body.state(), scratch, f);
    return scratch;
}

// Whether two cores at their next states lie apart by at least the contact
// tolerance beyond their swept radii r along the line between their origins
// (apart, from B to A): a query there ends at its first evaluation with no
// contact. Only a plain gap counts, with room for rounding.
bool plainly_apart(const BodyState& nextA, const CollisionShape& shapeA, const BodyState& nextB,
                   const CollisionShape& shapeB, const Vector3& apart, float r) {
    float length = apart.length();
    if (length <= 0.0f) {
        return false;
    }
    Vector3 n = phys_scaled(apart, 1.0f / length);
    return phys_core_gap(nextA, shapeA.core, nextB, shapeB.core, n) >=
           r + CONTACT_TOLERANCE + APART_ROOM;
}

} // namespace

int PhysicsWorld::collideBodies(RigidBody* bodyA, RigidBody* bodyB) {
    if (bodyA == nullptr || bodyB == nullptr || bodyA == bodyB) {
        return 0;
    }
    TrackedPtr holdA;
    TrackedPtr holdB;
    holdA.moveTo(bodyA);
    holdB.moveTo(bodyB);
    if (has(bodyA, RB_EFFECT) || has(bodyB, RB_EFFECT)) {
        return 0;
    }
    const CollisionShape* ownA = shape_of(bodyA);
    const CollisionShape* ownB = shape_of(bodyB);
    if (ownA == nullptr || ownB == nullptr || ownA->type == SHAPE_NONE ||
        ownB->type == SHAPE_NONE) {
        return 0;
    }
    bool sweptA = has(bodyA, RB_SWEPTPOINT);
    bool sweptB = has(bodyB, RB_SWEPTPOINT);
    const CollisionShape& shapeA = sweptA ? swept_shape(0, *bodyA, *ownA) : *ownA;
    const CollisionShape& shapeB = sweptB ? swept_shape(1, *bodyB, *ownB) : *ownB;
    const BodyState& nextA = bodyA->otherState();
    const BodyState& nextB = bodyB->otherState();

    float reach = shapeA.boundingRadius + shapeB.boundingRadius + BOUNDING_MARGIN;
    Vector3 apart = phys_sub(nextA.position, nextB.position);
    if (reach * reach < phys_dot(apart, apart)) {
        PairCache::remove(PairCache::find(bodyA, bodyB));
        return 0;
    }

    // A compound is tested through its attached bodies; its own shape, which
    // bounds them, only gates the test.
    bool bigB = shapeB.boundingRadius >= shapeA.boundingRadius;
    RigidBody* order[2][2] = {{bigB ? bodyB : bodyA, bigB ? bodyA : bodyB},
                              {bigB ? bodyA : bodyB, bigB ? bodyB : bodyA}};
    for (auto& pair : order) {
        RigidBody* x = pair[0];
        RigidBody* y = pair[1];
        bool wholeY = has(y, RB_TOUCHONLY) && has(y, RB_WHOLEBODY);
        if (wholeY || x->firstChild == nullptr) {
            continue;
        }
        const CollisionShape& sx = x == bodyA ? shapeA : shapeB;
        const CollisionShape& sy = x == bodyA ? shapeB : shapeA;
        if (sx.core.featureCount > 0 && sy.core.featureCount > 0) {
            PolyFeature* fx = nullptr;
            PolyFeature* fy = nullptr;
            float d = phys_closest_features(x->otherState(), y->otherState(), sx, sy, &fx, &fy,
                                            nullptr, nullptr, nullptr);
            if (d > sx.sweptRadius + sy.sweptRadius) {
                return 0;
            }
        }
        int sum = 0;
        RigidBody* child = x->firstChild;
        while (child != nullptr && holdA.target() != nullptr && holdB.target() != nullptr) {
            RigidBody* following = child->nextSibling;
            if (!has(child, RB_EFFECT)) {
                sum += collideBodies(child, y);
            }
            child = following;
        }
        return sum;
    }

    if (shapeA.core.featureCount == 0 || shapeB.core.featureCount == 0) {
        return 0;
    }
    if (has(bodyA, RB_TOUCHONLY)) {
        if (!has(bodyB, RB_TOUCHONLY)) {
            touchBodies(bodyA, bodyB, nextA, nextB, shapeA, shapeB);
        }
        return 0;
    }
    if (has(bodyB, RB_TOUCHONLY)) {
        touchBodies(bodyB, bodyA, nextB, nextA, shapeB, shapeA);
        return 0;
    }
    if (has(bodyA, RB_INCONTACT) || has(bodyB, RB_INCONTACT)) {
        phys_retest_pair(bodyA, bodyB);
        return 0;
    }

    PairCacheEntry* entry = PairCache::find(bodyA, bodyB);
    float ra = shapeA.sweptRadius;
    float rb = shapeB.sweptRadius;
    float r = ra + rb;
    if (entry == nullptr && pairCacheCount >= PairCache::PAIR_CACHE_LIMIT &&
        plainly_apart(nextA, shapeA, nextB, shapeB, apart, r)) {
        // The full cache could not keep the pair's features, and a query
        // would find the cores apart beyond the tolerance at once.
        ++statistics[PHYS_STAT_UNCACHED_TESTS];
        return 0;
    }
    PolyFeature* featureA = nullptr;
    PolyFeature* featureB = nullptr;
    if (entry != nullptr) {
        PairCache::readFeatures(*entry, bodyA, featureA, featureB);
    } else if (!phys_contact_pairs_features(bodyA, bodyB, nullptr, featureA, featureB)) {
        featureA = nullptr;
        featureB = nullptr;
    }
    if (sweptA) {
        featureA = nullptr;
    }
    if (sweptB) {
        featureB = nullptr;
    }

    // Time of impact: bisection over the step from its end, on the states at
    // fraction f.
    float f = 1.0f;
    float s = 0.5f;
    BodyState scratchA = nextA;
    BodyState scratchB = nextB;
    const BodyState* sa = &nextA;
    const BodyState* sb = &nextB;
    Vector3 pointA = {};
    Vector3 pointB = {};
    Vector3 normal = {};
    float d = 0.0f;
    for (int n = 0; n < MAX_EVALUATIONS; ++n) {
        d = phys_closest_features(*sa, *sb, shapeA, shapeB, &featureA, &featureB, &pointA, &pointB,
                                  &normal);
        if (n == 0 && d > r && entry != nullptr) {
            // The cores are apart again: the pair may make contacts anew.
            entry->flags &= ~PAIR_DEEP;
        }
        if (d <= r) {
            if (entry != nullptr && (entry->flags & PAIR_DEEP) != 0) {
                return 0;
            }
            f -= s;
        } else if (d < r + CONTACT_TOLERANCE) {
            if (n == 0) {
                break;
            }
            Vector3 wa;
            Vector3 wb;
            wa.setRotated(nextA.rotation, pointA);
            wa.add(nextA.position);
            wb.setRotated(nextB.rotation, pointB);
            wb.add(nextB.position);
            if (phys_dot(phys_sub(wa, wb), normal) < 0.0f) {
                break;
            }
            f += s;
        } else {
            if (n == 0) {
                break;
            }
            f += s;
        }
        s *= 0.5f;
        sa = &state_at(*bodyA, scratchA, f);
        sb = &state_at(*bodyB, scratchB, f);
    }

    if (r == 0.0f) {
        // Cores without a margin may overlap: then the overlap along the
        // axis where it is least counts, not the feature pair the walk
        // ended on.
        d = phys_core_penetration(*sa, shapeA.core, *sb, shapeB.core, d, normal, pointA, pointB);
    }
    if (entry == nullptr) {
        entry = PairCache::add(bodyA, bodyB);
    }
    if (entry == nullptr) {
        ++statistics[PHYS_STAT_UNCACHED_TESTS];
    } else {
        PairCache::writeFeatures(*entry, bodyA, sweptA ? nullptr : featureA,
                                 sweptB ? nullptr : featureB);
    }
    if (d >= r + CONTACT_TOLERANCE) {
        return 0;
    }

    // From the cores onto the surfaces: d becomes the gap between them.
    if (ra > 0.0f) {
        phys_offset_along_normal(pointA, nextA.rotation, normal, -ra);
        d -= ra;
    }
    if (rb > 0.0f) {
        phys_offset_along_normal(pointB, nextB.rotation, normal, rb);
        d -= rb;
    }
    if (d <= -phys_deep_depth(r)) {
        if (entry != nullptr) {
            entry->flags |= PAIR_DEEP;
        }
        return 0;
    }
    return addContact(bodyA, bodyB, nullptr, sweptA ? nullptr : featureA,
                      sweptB ? nullptr : featureB, pointA, pointB, normal, d, f) != nullptr
               ? 1
               : 0;
}

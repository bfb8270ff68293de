// Bodies against single static triangles: the sphere pre-test, the probe and
// swept-point segments that only touch, and the contact test against the
// triangle's cached two-faced polyhedron with the time-of-impact search over
// the step. The triangles lie in world coordinates; the world body that
// stands for them rests at the origin with the identity rotation, so its
// first state places every triangle polyhedron.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PairCache.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/TriangleCacheEntry.h"
#include "physics/phys_contact_pairs.h"
#include "physics/phys_deep_overlap.h"
#include "physics/phys_integrate.h"
#include "physics/phys_shape_features.h"
#include "physics/phys_triangle_depth.h"
#include "physics/phys_triangles.h"
#include "physics/phys_vector_ops.h"
#include "resources/GameInstanceData.h"

#include <cmath>

namespace {

const float CONTACT_TOLERANCE = 0.02f;
const int MAX_EVALUATIONS = 10;

const CollisionShape* shape_of(const RigidBody* body) {
    BodyDefinition* definition = body->bodyDefinition();
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

bool has(const RigidBody* body, unsigned flag) {
    return (body->flags & flag) != 0;
}

bool no_triangles(const RigidBody* body) {
    const BodyDefinition* definition = body->bodyDefinition();
    return definition != nullptr && (definition->flags & BD_NOTRIANGLES) != 0;
}

bool is_capsule(int type) {
    return type == SHAPE_CAPSULE_X || type == SHAPE_CAPSULE_Y || type == SHAPE_CAPSULE_Z;
}

// A wheel probe: a touch-only capsule along y or z that is no sensor.
bool is_probe(const RigidBody* body, const CollisionShape& shape) {
    return (shape.type == SHAPE_CAPSULE_Y || shape.type == SHAPE_CAPSULE_Z) &&
           (body->flags & (RB_TOUCHONLY | RB_SENSOR)) == RB_TOUCHONLY;
}

// The triangle's cache entry, built on first use; its last use becomes now.
// Null when memory runs out. The cache field is the one part of a triangle
// record that physics writes, through lists it otherwise only reads.
TriangleCacheEntry* entry_of(PhysicsWorld& world, const Vector3* vertices,
                             const InstanceTriangle& triangle) {
    auto& bound = const_cast<InstanceTriangle&>(triangle);
    auto* entry = static_cast<TriangleCacheEntry*>(bound.cacheEntry);
    if (entry == nullptr) {
        entry = world.allocTriangleCacheEntry();
        if (entry == nullptr) {
            return nullptr;
        }
        entry->build(&bound, vertices);
    }
    entry->lastUse = world.time;
    return entry;
}

// Whether the origin of a body at state lies in front of the plane of the
// entry's triangle, placed by place. A core without a swept radius that
// overlaps a static triangle by more than the overlap allowance while its
// middle is still in front was driven in from the front (a load, the impacts
// of a tumbling stack): the triangle does not move, so pushing the body back
// out along the triangle's normal launches nothing, while a pair marked deep
// would let it fall through and be lost. Only a body whose middle has passed
// behind the plane counts as deep against a triangle.
bool origin_in_front(const BodyState& state, const BodyState& place,
                     const TriangleCacheEntry& entry) {
    const Polyhedron& core = entry.shape.core;
    if (core.featureCount == 0 || core.features[0].type != POLY_FACE) {
        return false;
    }
    const PolyFeature& front = core.features[0];
    Vector3 n;
    n.setRotated(place.rotation, front.vector);
    Vector3 onPlane;
    onPlane.setRotated(place.rotation, *front.point);
    onPlane.add(place.position);
    return phys_dot(phys_sub(state.position, onPlane), n) > 0.0f;
}

// The state of body at fraction f between its current (0) and next (1)
// states, whatever its dynamic flag.
const BodyState& state_at(const RigidBody& body, BodyState& scratch, float f) {
    scratch = body.otherState();
    phys_interpolate_state(body.otherState(), body.state(), scratch, f);
    return scratch;
}

// The closest features of the body's core at state and the triangle's core
// placed by place, with a triangle edge crossing a face of the body read as
// the body's depth below the triangle's plane.
float triangle_query(const BodyState& state, const BodyState& place, const CollisionShape& shape,
                     const CollisionShape& triangleShape, PolyFeature** featureA,
                     PolyFeature** featureB, Vector3* pointA, Vector3* pointB, Vector3* normal) {
    float d = phys_closest_features(state, place, shape, triangleShape, featureA, featureB, pointA,
                                    pointB, normal);
    return phys_triangle_edge_depth(d, state, shape, place, triangleShape, *featureA, featureB,
                                    pointA, pointB, normal);
}

} // namespace

float PhysicsWorld::touchTriangleSegment(RigidBody* body, RigidBody* worldBody,
                                         const Vector3* vertices, const InstanceTriangle& triangle,
                                         const Vector3& a, const Vector3& b) {
    Vector3 hit;
    float t = phys_segment_triangle(vertices, triangle, a, b, &hit);
    if (t <= 0.0f || body == nullptr) {
        return t;
    }
    Vector3 local;
    body->otherState().worldToLocal(hit, local);
    sendTouch(body, worldBody, &triangle, static_cast<int>(triangle.surface), local, hit,
              triangle.normal, 0.0f);
    return t;
}

int PhysicsWorld::collideBodyTriangle(RigidBody* body, const Vector3* vertices,
                                      const InstanceTriangle& triangle, RigidBody* worldBody,
                                      const TriangleEdges* edges) {
    const CollisionShape* shape = shape_of(body);
    if (no_triangles(body)) {
        return 0;
    }
    const BodyState& next = body->otherState();
    if (has(body, RB_SWEPTPOINT)) {
        touchTriangleSegment(body, worldBody, vertices, triangle, next.position,
                             body->state().position);
        return 0;
    }
    if (shape != nullptr && is_probe(body, *shape)) {
        if (shape->core.vertexCount >= 2) {
            Vector3 ends[2];
            for (int k = 0; k < 2; ++k) {
                ends[k].setRotated(next.rotation, shape->core.vertices[k]);
                ends[k].add(next.position);
            }
            touchTriangleSegment(body, worldBody, vertices, triangle, ends[0], ends[1]);
        }
        return 0;
    }
    float reach = shape != nullptr ? shape->boundingRadius : 0.0f;
    TriangleEdges own;
    if (edges == nullptr) {
        // The pre-test's first question, the distance from the plane, needs
        // no edge record: most triangles of a list fail it.
        Vector3 d0 = phys_sub(next.position, vertices[triangle.corners[0]]);
        if (std::fabs(phys_dot(d0, triangle.normal)) > reach) {
            return 0;
        }
        own.build(vertices, triangle);
        edges = &own;
    }
    if (!phys_sphere_near_triangle(next.position, reach, *edges)) {
        return 0;
    }

    if (body->firstChild != nullptr) {
        // A compound's own shape bounds its attached bodies: unless it is a
        // sphere, which the pre-test has answered, it gates their tests.
        if (shape != nullptr && shape->type != SHAPE_SPHERE) {
            TriangleCacheEntry* entry = entry_of(*this, vertices, triangle);
            if (entry == nullptr || collideBodyTriangleEntry(body, *shape, entry, worldBody) == 0) {
                return 0;
            }
        }
        TrackedPtr held;
        held.moveTo(body);
        int sum = 0;
        RigidBody* child = body->firstChild;
        while (child != nullptr && held.target() != nullptr) {
            RigidBody* following = child->nextSibling;
            if (!has(child, RB_EFFECT) && !no_triangles(child)) {
                sum += collideBodyTriangle(child, vertices, triangle, worldBody, edges);
                if (sum != 0) {
                    return sum;
                }
            }
            child = following;
        }
        return 0;
    }
    if (shape == nullptr) {
        return 0;
    }
    TriangleCacheEntry* entry = entry_of(*this, vertices, triangle);
    return entry != nullptr ? collideBodyTriangleEntry(body, *shape, entry, worldBody) : 0;
}

int PhysicsWorld::collideBodyTriangleEntry(RigidBody* body, const CollisionShape& shape,
                                           TriangleCacheEntry* entry, RigidBody* worldBody) {
    const CollisionShape& triangleShape = entry->shape;
    const BodyState& place = worldBody->states[0];
    const BodyState& next = body->otherState();
    float r = shape.sweptRadius;
    PolyFeature* featureA = nullptr;
    PolyFeature* featureB = nullptr;
    Vector3 pointA = {};
    Vector3 pointB = {};
    Vector3 normal = {};

    if (has(body, RB_TOUCHONLY) || has(body, RB_HASATTACHED)) {
        float d = triangle_query(next, place, shape, triangleShape, &featureA, &featureB, &pointA,
                                 &pointB, &normal);
        if (has(body, RB_HASATTACHED)) {
            return d < r + CONTACT_TOLERANCE ? 1 : 0;
        }
        if (d > r) {
            return 0;
        }
        if (is_capsule(shape.type) && featureA != nullptr && featureA->type == POLY_EDGE) {
            if (featureB == nullptr || featureB->type != POLY_FACE) {
                normal = entry->triangle->normal;
                d = 0.0f;
            }
            Vector3 direction;
            direction.setRotated(next.rotation, featureA->vector);
            if (phys_dot(direction, normal) < 0.0f) {
                return 0;
            }
        }
        if (r > 0.0f) {
            phys_offset_along_normal(pointA, next.rotation, normal, -r);
            d -= r;
        }
        const InstanceTriangle* triangle = entry->triangle;
        sendTouch(body, worldBody, triangle, triangle != nullptr ? int(triangle->surface) : 0,
                  pointA, pointB, normal, d);
        return 0;
    }

    PairCacheEntry* pair = PairCache::findTriangle(body, entry);
    if (pair != nullptr) {
        featureA = pair->featureA;
        featureB = pair->featureB;
    } else if (!phys_contact_pairs_features(body, worldBody, static_cast<TrackedTarget*>(entry),
                                            featureA, featureB)) {
        featureA = nullptr;
        featureB = nullptr;
    }
    // Time of impact: bisection over the step from its end; only the body
    // moves, the triangle stays where the world body's first state puts it.
    float f = 1.0f;
    float s = 0.5f;
    BodyState scratch = next;
    const BodyState* state = &next;
    float d = 0.0f;
    for (int n = 0; n < MAX_EVALUATIONS; ++n) {
        d = triangle_query(*state, place, shape, triangleShape, &featureA, &featureB, &pointA,
                           &pointB, &normal);
        if (n == 0 && d > r && pair != nullptr) {
            // The cores are apart again: the pair may make contacts anew.
            pair->flags &= ~PAIR_DEEP;
        }
        if (d <= r) {
            if (pair != nullptr && (pair->flags & PAIR_DEEP) != 0) {
                return 0;
            }
            f -= s;
        } else if (d < r + CONTACT_TOLERANCE) {
            if (n == 0) {
                break;
            }
            Vector3 onBody;
            onBody.setRotated(next.rotation, pointA);
            onBody.add(next.position);
            if (phys_dot(phys_sub(onBody, pointB), normal) < 0.0f) {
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
        state = &state_at(*body, scratch, f);
    }

    if (pair == nullptr) {
        pair = PairCache::addTriangle(body, entry);
    }
    if (pair == nullptr) {
        ++statistics[PHYS_STAT_UNCACHED_TESTS];
    } else {
        pair->featureA = featureA;
        pair->featureB = featureB;
    }
    if (d >= r + CONTACT_TOLERANCE) {
        return 0;
    }
    if (has(body, RB_HASATTACHED)) {
        return 1;
    }
    if (d <= -phys_deep_depth(r) && !(r == 0.0f && origin_in_front(*state, place, *entry))) {
        if (pair != nullptr) {
            pair->flags |= PAIR_DEEP;
        }
        return 0;
    }
    // Nothing collides with a triangle from behind.
    const Polyhedron& core = triangleShape.core;
    if (core.featureCount == PHYS_TRIANGLE_FEATURES &&
        featureB == &core.features[PHYS_TRIANGLE_FEATURES - 1]) {
        return 0;
    }
    if (r > 0.0f) {
        phys_offset_along_normal(pointA, next.rotation, normal, -r);
        d -= r;
    }
    return addContact(body, worldBody, entry, featureA, featureB, pointA, pointB, normal, d, f) !=
                   nullptr
               ? 1
               : 0;
}

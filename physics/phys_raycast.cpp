/*
 * Casts a segment against the instance tree and the bodies in it, with phys_ray_hit as the shared
 * record. rayCast fills in the segment and clears the old hit, rayCastTree walks down the
 * instances, and static triangle lists and rayCastBody test the geometry. In nearest mode an
 * accepted hit lowers hit.fraction, which then prunes later candidates. Because fractions count
 * from the end, the hit kept is the one nearest the end point, not the start. In any-hit mode the
 * walk stops at the first hit, and only the return value tells of it.
 */
#include "physics/phys_raycast.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/MeshTriangle.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_triangles.h"
#include "physics/phys_vector_ops.h"
#include "resources/GameInstanceData.h"
#include "resources/InstanceResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/res_types.h"

#include <cmath>

RayHit phys_ray_hit = {{}, {}, {}, 0.0f, {BOUND_INF, {}, {}}, 0, 1.0f, {}, {}, -1, {}, {}};

namespace {

constexpr float kPlaneBand = 0.02f;

bool body_is_invisible(const RigidBody* body) {
    return (body->flags & (RB_EFFECT | RB_NORAYCAST)) != 0;
}

// Whether the segment's box and a child's bound can share a point; "#INF"
// and plane sets always can.
bool box_meets(const Bound& bound) {
    const Bound& box = phys_ray_hit.box;
    if (bound.mode == BOUND_SPHERE) {
        return box.classifySphere(bound.center, bound.extent.x) != BOUND_DISJOINT;
    }
    if (bound.mode == BOUND_AABB) {
        return box.classifyBox(bound.center, bound.extent) != BOUND_DISJOINT;
    }
    return true;
}

// Radius of a sphere about the bound's centre that encloses it: a box of half extents (3, 4, 0)
// gives 5.
float bound_radius(const Bound& bound) {
    if (bound.mode == BOUND_SPHERE) {
        return bound.extent.x;
    }
    if (bound.mode == BOUND_AABB) {
        return bound.extent.length();
    }
    return 0.0f;
}

// 1 when the cast may stop at once (a hit in any-hit mode).
int cast_static_triangles(const GameInstanceData& data) {
    RayHit& hit = phys_ray_hit;
    for (uint32_t i = 0; i < data.triangleCount; ++i) {
        const InstanceTriangle& triangle = data.triangles[i];
        float f = phys_segment_triangle(data.points, triangle, hit.start, hit.end, nullptr);
        if (f <= 0.0f) {
            continue;
        }
        if (hit.nearest == 0) {
            return 1;
        }
        // 1 - f turns the answer into the from-the-end measure of hit.fraction: 0.75 becomes 0.25.
        if (1.0f - f < hit.fraction) {
            hit.fraction = 1.0f - f;
            hit.normal = triangle.normal;
            hit.resource.assign(data.owner);
            // An earlier body hit must go, or rayCast would convert this world-space hit into that
            // body's axes.
            hit.body.release();
            hit.triangle = static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace

float phys_ray_sphere(const Vector3& start, const Vector3& direction, float length,
                      const Vector3& centre, float radius) {
    Vector3 q = phys_sub(centre, start);
    // d is how far along the ray the centre lies, h its squared distance from the line. With
    // length 10, a centre 4 along on the line and radius 1, the far side lies at 5 and the result
    // is (10 - 4 - 1) / 10 = 0.5.
    float d = phys_dot(q, direction);
    float h = phys_dot(q, q) - d * d;
    float r2 = radius * radius;
    // h > r2 has to be refused here, as the square root below takes r2 - h.
    if (d < -radius || d > radius + length || h > r2) {
        return -1.0f;
    }
    // The centre lies behind the start, and d * d + h is the squared distance between them, so
    // only a start inside the sphere still counts.
    if (d < 0.0f && r2 < d * d + h) {
        return -1.0f;
    }
    if (d > length && r2 < h + (d - length) * (d - length)) {
        return -1.0f;
    }
    // The difference is negative when the end lies inside the sphere, hence the clamp to 0.
    return std::fmax(0.0f, (length - d - std::sqrt(r2 - h)) / length);
}

float phys_ray_triangle(const Vector3* vertices, const Vector3& n, const uint32_t* corners,
                        const Vector3& a, const Vector3& b) {
    const Vector3& v0 = vertices[corners[0]];
    float c = phys_dot(phys_sub(a, v0), n);
    float g = phys_dot(phys_sub(b, v0), n);
    // Only a segment from the back (c at most 0) to the front (g above 0) goes on, so c - g below
    // cannot be 0.
    if (g <= 0.0f || c > 0.0f) {
        return 0.0f;
    }
    if (std::fabs(c) <= kPlaneBand && std::fabs(g) <= kPlaneBand) {
        return 0.0f;
    }
    // With c = -1 and g = 3 this is 3 / 4: b moved 0.75 of the way to a lies on the plane.
    float t = std::fabs(g / (c - g));
    Vector3 x = b;
    x.addScaled(phys_sub(a, b), t);
    if (!phys_point_in_triangle(x, v0, vertices[corners[1]], vertices[corners[2]], n)) {
        return 0.0f;
    }
    return t;
}

int PhysicsWorld::rayCast(const Vector3& start, const Vector3& end, ResourceRef& root,
                          float* fraction) {
    RayHit& hit = phys_ray_hit;
    hit.start = start;
    hit.end = end;
    hit.direction = phys_sub(end, start);
    hit.length = hit.direction.length();
    hit.direction.normalize();
    hit.box.mode = BOUND_AABB;
    hit.box.center.set(0.5f * (start.x + end.x), 0.5f * (start.y + end.y),
                       0.5f * (start.z + end.z));
    hit.box.extent.set(0.5f * std::fabs(end.x - start.x), 0.5f * std::fabs(end.y - start.y),
                       0.5f * std::fabs(end.z - start.z));
    hit.nearest = fraction != nullptr ? 1 : 0;
    hit.fraction = 1.0f;
    hit.point.setZero();
    hit.normal.setZero();
    hit.resource.release();
    hit.body.release();
    hit.triangle = -1;

    int any = rayCastTree(root);
    if (fraction == nullptr) {
        return any;
    }
    // The walk answers 0 in nearest mode even after a hit, so the fraction decides. Still 1 means
    // no hit, and *fraction stays unwritten.
    if (hit.fraction >= 1.0f) {
        return 0;
    }
    Vector3 point = end;
    point.addScaled(phys_sub(start, end), hit.fraction);
    RigidBody* body = hit.body.get<RigidBody>();
    if (body != nullptr) {
        // The normal is already in the body's axes from rayCastBody; only the point needs
        // converting.
        body->state().worldToLocal(point, hit.point);
    } else {
        hit.point = point;
    }
    *fraction = hit.fraction;
    return 1;
}

int PhysicsWorld::rayCastTree(ResourceRef& node) {
    Resource* record = node.getResource();
    if (record == nullptr) {
        return 0;
    }
    RayHit& hit = phys_ray_hit;
    if (record->type == UC_IPHYSICS) {
        auto* data = static_cast<PhysicsInstanceData*>(node.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
        RigidBody* body = data != nullptr ? data->body.get<RigidBody>() : nullptr;
        if (body == nullptr || body_is_invisible(body)) {
            return 0;
        }
        BodyDefinition* definition = body->bodyDefinition();
        CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
        if (shape == nullptr || shape->type == SHAPE_NONE) {
            return 0;
        }
        return rayCastBody(body);
    }
    if (record->type != UC_IGAME) {
        return 0;
    }
    auto* data = static_cast<GameInstanceData*>(node.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    if (data != nullptr && cast_static_triangles(*data) != 0) {
        return 1;
    }
    // A leaf's own static triangles were tested above, but its children are not visited.
    if ((record->flags & RIF_WORLDTREELEAF) != 0) {
        return 0;
    }
    for (Resource* child = record->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->type != UC_IGAME && child->type != UC_IPHYSICS) {
            continue;
        }
        const Bound& bound = static_cast<InstanceResource*>(child)->bound;
        if (!box_meets(bound)) {
            continue;
        }
        if (bound.mode != BOUND_INF) {
            // The sphere's fraction is the best its contents can reach: with a hit already at 0.3,
            // a child whose sphere gives 0.4 cannot hold a better one.
            float f = phys_ray_sphere(hit.start, hit.direction, hit.length, bound.center,
                                      bound_radius(bound));
            if (f < 0.0f || f >= hit.fraction) {
                continue;
            }
        }
        ResourceRef handle;
        handle.bind(child);
        if (rayCastTree(handle) != 0 && hit.nearest == 0) {
            return 1;
        }
    }
    return 0;
}

int PhysicsWorld::rayCastBody(RigidBody* body) {
    if (body_is_invisible(body)) {
        return 0;
    }
    BodyDefinition* definition = body->bodyDefinition();
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    if (shape == nullptr || shape->type == SHAPE_NONE) {
        return 0;
    }
    RayHit& hit = phys_ray_hit;
    // A miss here drops the attached children as well, since they are visited only after this
    // test.
    if (phys_ray_sphere(hit.start, hit.direction, hit.length, body->state().position,
                        shape->boundingRadius) < 0.0f) {
        return 0;
    }
    for (RigidBody* child = body->firstChild; child != nullptr; child = child->nextSibling) {
        if (rayCastBody(child) == 1) {
            return 1;
        }
    }
    if (shape->type != SHAPE_HULL && shape->type != SHAPE_MESH) {
        return 0;
    }
    Vector3 a;
    Vector3 b;
    // The segment goes into body axes once, instead of every vertex into the world. The move is
    // rigid, so the fractions compare directly with those of other bodies.
    body->state().worldToLocal(hit.start, a);
    body->state().worldToLocal(hit.end, b);
    for (int i = 0; i < shape->triangleCount; ++i) {
        const MeshTriangle& triangle = shape->triangles[i];
        float x = phys_ray_triangle(shape->vertices, triangle.normal, triangle.corners, a, b);
        if (x <= 0.0f) {
            continue;
        }
        if (hit.nearest == 0) {
            return 1;
        }
        if (x < hit.fraction) {
            hit.fraction = x;
            hit.resource.assign(body->owner);
            hit.body.moveTo(body);
            hit.normal = triangle.normal;
            hit.triangle = i;
        }
    }
    return 0;
}

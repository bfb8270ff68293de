/*
 * Replaces the measured distance between a body and a triangle in two cases: a body face against a
 * triangle edge, and the triangle's back face while the body's position is in front. It then
 * measures the body's core vertices against the triangle's plane and returns the lowest height, or
 * 0 if none is below. The contact points come from the vertices near that depth. Other pairs get
 * their distance back with the outputs untouched.
 */
#include "physics/phys_triangle_depth.h"

#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "physics/Polyhedron.h"
#include "physics/TriangleCacheEntry.h"
#include "physics/phys_vector_ops.h"

namespace {

// Vertices at most this much above the deepest one share its load.
const float SUPPORT_TOLERANCE = 0.02f;

} // namespace

float phys_triangle_edge_depth(float distance, const BodyState& bodyState,
                               const CollisionShape& bodyShape, const BodyState& place,
                               const CollisionShape& triangleShape, const PolyFeature* bodyFeature,
                               PolyFeature** triangleFeature, Vector3* pointA, Vector3* pointB,
                               Vector3* normal) {
    const Polyhedron& triangle = triangleShape.core;
    const Polyhedron& core = bodyShape.core;
    PolyFeature* feature = *triangleFeature;
    if (bodyFeature == nullptr || feature == nullptr || triangle.featureCount == 0 ||
        triangle.features[0].type != POLY_FACE || core.vertexCount == 0) {
        return distance;
    }
    // The triangle's plane in world axes: its front face comes first, its
    // back face last.
    PolyFeature& front = triangle.features[0];
    Vector3 n;
    n.setRotated(place.rotation, front.vector);
    Vector3 onPlane;
    onPlane.setRotated(place.rotation, *front.point);
    onPlane.add(place.position);
    bool edgeOnFace = bodyFeature->type == POLY_FACE && feature->type == POLY_EDGE;
    // The back face is known by its last index, which holds only for a triangle with the full
    // feature count.
    bool backInFront = triangle.featureCount == PHYS_TRIANGLE_FEATURES &&
                       feature == &triangle.features[PHYS_TRIANGLE_FEATURES - 1] &&
                       phys_dot(phys_sub(bodyState.position, onPlane), n) > 0.0f;
    if (!edgeOnFace && !backInFront) {
        return distance;
    }
    if (backInFront) {
        *triangleFeature = &front;
    }
    // The core's vertices in world axes, measured along n from the plane.
    auto height = [&](const Vector3& p) {
        Vector3 w;
        w.setRotated(bodyState.rotation, p);
        w.add(bodyState.position);
        return phys_dot(phys_sub(w, onPlane), n);
    };
    float deepest = height(core.vertices[0]);
    for (int i = 1; i < core.vertexCount; ++i) {
        float h = height(core.vertices[i]);
        deepest = h < deepest ? h : deepest;
    }
    Vector3 sum = {};
    int count = 0;
    for (int i = 0; i < core.vertexCount; ++i) {
        // With heights -0.10, -0.09 and -0.05 the limit is -0.08, so the first two are averaged.
        // The deepest vertex itself passes, which keeps count above zero for the division.
        if (height(core.vertices[i]) <= deepest + SUPPORT_TOLERANCE) {
            sum.add(core.vertices[i]);
            ++count;
        }
    }
    Vector3 centre = phys_scaled(sum, 1.0f / float(count));
    float depth = deepest < 0.0f ? deepest : 0.0f;
    if (pointA != nullptr) {
        *pointA = centre;
    }
    if (pointB != nullptr) {
        // The foot of the centre on the plane, in B's axes.
        Vector3 w;
        w.setRotated(bodyState.rotation, centre);
        w.add(bodyState.position);
        // Taking away the signed height along n, which must be of unit length, drops the centre
        // onto the plane.
        w.addScaled(n, -phys_dot(phys_sub(w, onPlane), n));
        pointB->setInverseRotated(place.rotation, phys_sub(w, place.position));
    }
    if (normal != nullptr) {
        *normal = n;
    }
    return depth;
}

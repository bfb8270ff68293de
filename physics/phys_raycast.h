#pragma once

#include "platform/Bound.h"
#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"

struct MeshTriangle;

// The segment of the running ray cast and the nearest hit it found. One
// record for the whole program, so a ray cast must not start inside another.
// Fractions are measured from the end (0) to the start (1).
struct RayHit {
    Vector3 start;
    Vector3 end;
    Vector3 direction; // unit, start to end
    float length;
    Bound box;   // the segment's axis-aligned box; "#INF" before the first cast
    int nearest; // 1: the nearest hit is wanted, 0: any hit will do
    float fraction;
    // World space, or the hit body's axes when a body was hit.
    Vector3 point;
    // The hit triangle's normal, in the same axes as the point.
    Vector3 normal;
    int triangle; // index in its list; -1 none
    TrackedPtr body;
    // A hit body's owner, or the owner a static triangle list designates.
    ResourceRef resource;
};

extern RayHit phys_ray_hit;

// The fraction (from the end) of the point of the sphere at centre with
// radius nearest the end of the segment from start along the unit direction
// for length; 0 when the end lies inside, -1 when the segment misses it.
float phys_ray_sphere(const Vector3& start, const Vector3& direction, float length,
                      const Vector3& centre, float radius);

// The fraction (from the end) where the segment a to b, in the axes of the
// body's vertices, crosses the triangle of normal n from behind; 0 for none.
// A segment lying within 0.02 of the plane never hits.
float phys_ray_triangle(const Vector3* vertices, const Vector3& n, const uint32_t* corners,
                        const Vector3& a, const Vector3& b);

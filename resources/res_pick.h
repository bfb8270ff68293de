#pragma once

#include "platform/Vector3.h"

class Resource;
class ResourceRef;
class TrackedPtr;
class TrackedTarget;

// Screen picking and surface coordinates: the renderer's views of the world
// joined to the physics geometry through the resource engine's upward table
// (res_services). Game thread only: a pick runs the physics world's one ray
// cast, so it must not start inside another.

// The nearest hit of one ray cast as physics reports it to a pick.
struct ResourceRayHit {
    float fraction = 0.0f; // from the segment's end (0) to its start (1)
    Vector3 point = {};    // world axes, or the hit body's axes
    Vector3 normal = {};   // the hit triangle's normal, in the point's axes
    int triangle = -1;
    TrackedTarget* body = nullptr; // null for static geometry
    Resource* resource = nullptr;  // the hit body's owner or the static list's
};

// One triangle of a mesh-shaped body: its corners and face normal in the
// body's axes (metres) and the texture coordinates of its corners in order.
struct ResourceMeshTriangle {
    Vector3 corners[3] = {};
    Vector3 normal = {};
    float uv[3][2] = {};
};

// The object under the screen point (x and y in -1 to 1 over the whole
// screen, y upwards): the active viewports from the top-most down and each
// one's active camera views from the last back cast a ray from the view's far
// plane to its near plane through the physics world below the view's world
// root; the first hit answers. Every output may be null. They are reset
// first (handle emptied, body link released, point and normal zero, triangle
// -1, fraction 0); on a hit they get the hit resource, its body (released for
// static geometry), point, normal, triangle index and fraction, and the two
// segment ends (far, then near, in metres). A viewport that does not hold the
// point, or whose own coordinates of it are not numbers (a viewport without
// width or height), is passed over. Result 1 on a hit, else 0.
int res_pick_screen(const Vector3& screen, ResourceRef* handle, TrackedPtr* body, Vector3* point,
                    Vector3* normal, int* triangle, float* fraction, Vector3* farPoint,
                    Vector3* nearPoint);

// The texture coordinates at point (body axes) on triangle index of the
// body's mesh shape (convex hull or triangle mesh), interpolated in the
// coordinate plane the triangle faces most. Result 1 with *u and *v written;
// 0, nothing written, for a null body, an index out of range, a shape of any
// other type, a triangle without area in that plane, or coordinates that
// come out beyond a float.
int res_triangle_uv(TrackedTarget* body, int index, const Vector3& point, float* u, float* v);

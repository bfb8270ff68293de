/*
 * Tests a sphere, a point or a segment against one triangle, keeping no state between calls. The
 * sphere pre-test works in space on a TriangleEdges, which build must have filled first. The other
 * two drop the normal's dominant axis and work on the flat projection. phys_segment_triangle picks
 * the way by distance: a plain crossing goes through phys_point_in_triangle, a segment hugging the
 * plane through clip_in_plane.
 */
#include "physics/phys_triangles.h"

#include "physics/phys_vector_ops.h"
#include "resources/GameInstanceData.h"

#include <cmath>

namespace {

// Plane distances within this of a triangle count as lying in its plane.
constexpr float kPlaneBand = 0.02f;
// Doubled projected areas below this are no triangle.
constexpr float kLeastArea = 0.00001f;

// The segment a to b, both ends near the plane, clipped against the edges of
// the projected triangle: the fraction where it enters, or -1 when it misses.
float clip_in_plane(const Vector3& a, const Vector3& b, const Vector3* corners, int i, int j) {
    float px[3];
    float py[3];
    for (int k = 0; k < 3; ++k) {
        px[k] = phys_axis(corners[k], i);
        py[k] = phys_axis(corners[k], j);
    }
    float area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (std::fabs(area) < kLeastArea) {
        return -1.0f;
    }
    // The projection can turn the corners either way round, depending on the normal's sign and the
    // axis dropped. Multiplying by side makes positive mean inside for both.
    float side = area > 0.0f ? 1.0f : -1.0f;
    float ax = phys_axis(a, i);
    float ay = phys_axis(a, j);
    float dx = phys_axis(b, i) - ax;
    float dy = phys_axis(b, j) - ay;
    float enter = 0.0f;
    float leave = 1.0f;
    for (int k = 0; k < 3; ++k) {
        int next = (k + 1) % 3;
        float ex = px[next] - px[k];
        float ey = py[next] - py[k];
        // Positive inside the edge.
        float start = side * (ex * (ay - py[k]) - ey * (ax - px[k]));
        float rate = side * (ex * dy - ey * dx);
        // Parallel to this edge, so there is no crossing to divide for: a start outside misses,
        // any other leaves the range as it is.
        if (rate == 0.0f) {
            if (start < 0.0f) {
                return -1.0f;
            }
            continue;
        }
        // With corners (0,0), (4,0), (0,4) and a segment from (-1,1) to (3,1), the edge on x = 0
        // gives start -4 and rate 16, so it enters at 0.25, the point (0,1).
        float t = -start / rate;
        if (rate > 0.0f) {
            enter = std::fmax(enter, t);
        } else {
            leave = std::fmin(leave, t);
        }
        if (enter > leave) {
            return -1.0f;
        }
    }
    return enter;
}

} // namespace

// The side normals point outward only if the corners run counter-clockwise seen from the side the
// normal points to.
void TriangleEdges::build(const Vector3* vertices, const InstanceTriangle& triangle) {
    for (int k = 0; k < 3; ++k) {
        v[k] = vertices[triangle.corners[k]];
    }
    n = triangle.normal;
    for (int k = 0; k < 3; ++k) {
        e[k] = phys_sub(v[(k + 1) % 3], v[k]);
        s[k].setCross(e[k], n);
        lengths[k] = phys_dot(e[k], e[k]);
    }
}

bool phys_sphere_near_triangle(const Vector3& centre, float radius, const TriangleEdges& edges) {
    float r2 = radius * radius;
    Vector3 d[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = phys_sub(centre, edges.v[k]);
    }
    // One corner is enough here, as all three lie in the same plane.
    if (std::fabs(phys_dot(d[0], edges.n)) > radius) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        float side = phys_dot(d[k], edges.s[k]);
        // As n is a unit vector at right angles to the edge, s_k is as long as e_k, so side is the
        // distance times the edge length and squaring avoids a root. The sign is tested first
        // because squaring loses it, and a centre deep inside would be rejected.
        if (side > 0.0f && side * side > r2 * edges.lengths[k]) {
            return false;
        }
    }
    // Beyond corner k: behind its outgoing edge's start and past its
    // incoming edge's end, both by more than the radius.
    for (int k = 0; k < 3; ++k) {
        int incoming = (k + 2) % 3;
        float out = phys_dot(d[k], edges.e[k]);
        float in = phys_dot(d[k], edges.e[incoming]);
        if (out < 0.0f && out * out > r2 * edges.lengths[k] && in > 0.0f &&
            in * in > r2 * edges.lengths[incoming]) {
            return false;
        }
    }
    // Each test stands alone, so true is no proof of contact: a centre 0.9 radii off the plane and
    // 0.9 beyond an edge passes, though it is about 1.27 radii away.
    return true;
}

void phys_projection_axes(const Vector3& n, int* first, int* second) {
    float x = std::fabs(n.x);
    float y = std::fabs(n.y);
    float z = std::fabs(n.z);
    if (x > y && x >= z) {
        *first = 1;
        *second = 2;
    } else if (y >= x && y >= z) {
        *first = 0;
        *second = 2;
    } else {
        *first = 0;
        *second = 1;
    }
}

bool phys_point_in_triangle(const Vector3& x, const Vector3& v0, const Vector3& v1,
                            const Vector3& v2, const Vector3& n) {
    int i = 0;
    int j = 0;
    phys_projection_axes(n, &i, &j);
    float e1x = phys_axis(v1, i) - phys_axis(v0, i);
    float e1y = phys_axis(v1, j) - phys_axis(v0, j);
    float e2x = phys_axis(v2, i) - phys_axis(v0, i);
    float e2y = phys_axis(v2, j) - phys_axis(v0, j);
    float px = phys_axis(x, i) - phys_axis(v0, i);
    float py = phys_axis(x, j) - phys_axis(v0, j);
    float area = e1x * e2y - e1y * e2x;
    if (std::fabs(area) < kLeastArea) {
        return false;
    }
    // Solves x - v0 = a * e1 + b * e2. For corners (0,0), (4,0), (0,4) and the point (1,2), area
    // is 16, a 0.25 and b 0.5: inside. Dividing by the signed area serves both windings, and
    // points on an edge count as inside.
    float a = (px * e2y - py * e2x) / area;
    float b = (e1x * py - e1y * px) / area;
    return a >= 0.0f && a <= 1.0f && b >= 0.0f && a + b <= 1.0f;
}

float phys_segment_triangle(const Vector3* vertices, const InstanceTriangle& triangle,
                            const Vector3& a, const Vector3& b, Vector3* hit) {
    // The corners index the instance's points unchecked: the loader refuses
    // corners beyond them, and lists built in code keep that rule.
    const Vector3 corners[3] = {vertices[triangle.corners[0]], vertices[triangle.corners[1]],
                                vertices[triangle.corners[2]]};
    const Vector3& n = triangle.normal;
    float u = phys_dot(phys_sub(a, corners[0]), n);
    float v = phys_dot(phys_sub(b, corners[0]), n);
    // The start may lie on the plane but the end must be strictly in front, so u - v below is
    // negative and never zero.
    if (u > 0.0f || v <= 0.0f) {
        return 0.0f;
    }
    float t = 0.0f;
    if (std::fabs(u) > kPlaneBand || std::fabs(v) > kPlaneBand) {
        // Heights -1 and 3 give t = -1 / -4 = 0.25.
        t = std::fabs(u / (u - v));
        Vector3 x = a;
        x.addScaled(phys_sub(b, a), t);
        if (!phys_point_in_triangle(x, corners[0], corners[1], corners[2], n)) {
            return 0.0f;
        }
    } else {
        int i = 0;
        int j = 0;
        phys_projection_axes(n, &i, &j);
        t = clip_in_plane(a, b, corners, i, j);
        if (t < 0.0f) {
            return 0.0f;
        }
    }
    if (hit != nullptr) {
        *hit = a;
        hit->addScaled(phys_sub(b, a), t);
    }
    return t;
}

/*
 * Evaluates one segment at a distance s: straight ones directly from their unit vectors, curved
 * ones through the Hermite polynomials at t = s / length, so a curve needs a length other than 0.
 */
#include "traffic/TrafficSegment.h"

namespace {

// The curve's derivative with respect to its parameter t.
Vector3 hermite_derivative(const TrafficSegment& g, float t) {
    // Gives t0 at t = 0 and t1 at t = 1. It is a rate per t, not per distance, so callers
    // normalise it.
    float t2 = t * t;
    float d00 = 6 * t2 - 6 * t;
    float d10 = 3 * t2 - 4 * t + 1;
    float d01 = 6 * t - 6 * t2;
    float d11 = 3 * t2 - 2 * t;
    return Vector3{d00 * g.p0.x + d10 * g.t0.x + d01 * g.p1.x + d11 * g.t1.x,
                   d00 * g.p0.y + d10 * g.t0.y + d01 * g.p1.y + d11 * g.t1.y,
                   d00 * g.p0.z + d10 * g.t0.z + d01 * g.p1.z + d11 * g.t1.z};
}

} // namespace

Vector3 traffic_segment_point(const TrafficSegment& g, float s) {
    if (g.curved == 0) {
        return Vector3{g.p0.x + s * g.t0.x, g.p0.y + s * g.t0.y, g.p0.z + s * g.t0.z};
    }
    float t = s / g.length;
    float t2 = t * t;
    float t3 = t2 * t;
    // The weights of the ends and tangents; at t = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
    float h00 = 2 * t3 - 3 * t2 + 1;
    float h10 = t3 - 2 * t2 + t;
    float h01 = 3 * t2 - 2 * t3;
    float h11 = t3 - t2;
    return Vector3{h00 * g.p0.x + h10 * g.t0.x + h01 * g.p1.x + h11 * g.t1.x,
                   h00 * g.p0.y + h10 * g.t0.y + h01 * g.p1.y + h11 * g.t1.y,
                   h00 * g.p0.z + h10 * g.t0.z + h01 * g.p1.z + h11 * g.t1.z};
}

Vector3 traffic_segment_direction(const TrafficSegment& g, float s) {
    if (g.curved == 0) {
        return g.t0;
    }
    Vector3 d = hermite_derivative(g, s / g.length);
    d.normalize();
    return d;
}

Vector3 traffic_segment_side(const TrafficSegment& g, float s) {
    if (g.curved == 0) {
        return g.t1;
    }
    Vector3 d = hermite_derivative(g, s / g.length);
    // Leaving out d.y keeps the side level on a slope.
    Vector3 side{-d.z, 0.0f, d.x};
    side.normalize();
    return side;
}

#include "traffic/TrafficPath.h"

#include <cmath>

namespace {

// Measurements at most; the iteration contracts and ends within a few, so
// this bound only keeps a degenerate curve from measuring for ever.
constexpr int kMaxMeasurements = 64;

float root_or_zero(float q) {
    return q > 0.0f ? std::sqrt(q) : 0.0f;
}

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The arc length of the curve as the sum of 100 chords between the parameter
// values 0, 0.01, ..., 1; g has length 1, so a distance is its parameter.
float chord_length(const TrafficSegment& g) {
    float sum = 0.0f;
    Vector3 previous = g.p0;
    for (int i = 1; i <= 100; ++i) {
        Vector3 p = traffic_segment_point(g, float(i) / 100.0f);
        Vector3 d{p.x - previous.x, p.y - previous.y, p.z - previous.z};
        sum += d.length();
        previous = p;
    }
    return sum;
}

} // namespace

TrafficSegment traffic_connector(const Vector3& p0, const Vector3& d0In, const Vector3& p1,
                                 const Vector3& d1In) {
    Vector3 d0 = d0In;
    Vector3 d1 = d1In;
    d0.normalize();
    d1.normalize();
    Vector3 c{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    float chord = c.length();
    Vector3 u = c;
    u.normalize();
    float q0 = (dot(d0, u) + 1.0f) / 2.0f;
    float q1 = (dot(d1, u) + 1.0f) / 2.0f;
    float w = std::sqrt(1.0f / chord);
    float estimate =
        chord / ((w * root_or_zero(q1) + 1.0f - w) * (w * root_or_zero(q0) + 1.0f - w));
    // A factor of exactly 0 would make every tangent infinite and every
    // measurement NaN: start from the chord instead.
    if (!std::isfinite(estimate)) {
        estimate = chord;
    }

    TrafficSegment g{};
    g.p0 = p0;
    g.p1 = p1;
    g.t0.setScaled(d0, estimate);
    g.t1.setScaled(d1, estimate);
    g.curved = 1;
    g.length = 1.0f;
    float measured = estimate;
    for (int i = 0; i < kMaxMeasurements; ++i) {
        measured = chord_length(g);
        float ratio = measured / estimate;
        g.t0.scale(ratio);
        g.t1.scale(ratio);
        float change = std::fabs((measured - estimate) / estimate);
        estimate = measured;
        if (change <= 0.01f) {
            break;
        }
    }
    g.length = measured;
    g.plainLength = measured;
    return g;
}

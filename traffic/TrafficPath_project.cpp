#include "traffic/TrafficPath.h"

#include <cmath>

namespace {

// A horizontal tangent shorter than this is used as it is, unnormalised.
constexpr float kShortTangent = 0.00001f;

struct Horizontal {
    float x;
    float z;
};

float horizontal_length(Horizontal v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

Horizontal unit_or_short(Horizontal v) {
    float len = horizontal_length(v);
    if (len < kShortTangent) {
        return v;
    }
    return Horizontal{v.x / len, v.z / len};
}

Horizontal unit(Horizontal v) {
    float len = horizontal_length(v);
    if (len == 0.0f) {
        return v;
    }
    return Horizontal{v.x / len, v.z / len};
}

// How a curved segment measures a point against its two ends: a along the
// start tangent from p0, b along the reversed end tangent from p1.
struct EndMeasures {
    float a;
    float b;
    bool accepts() const { return a >= 0.0f && b >= 0.0f; }
    // a / (a + b); 0 when both are 0 (a point level with both ends).
    float fraction() const { return a + b > 0.0f ? a / (a + b) : 0.0f; }
};

EndMeasures end_measures(const TrafficSegment& g, float x, float z) {
    Horizontal h0 = unit_or_short(Horizontal{g.t0.x, g.t0.z});
    Horizontal h1 = unit_or_short(Horizontal{-g.t1.x, -g.t1.z});
    return EndMeasures{(x - g.p0.x) * h0.x + (z - g.p0.z) * h0.z,
                       (x - g.p1.x) * h1.x + (z - g.p1.z) * h1.z};
}

// The horizontal distance of (x, z) from the line through p along direction
// d (from p itself when d has no horizontal length).
float line_distance(const Vector3& p, Horizontal d, float x, float z) {
    float dx = x - p.x;
    float dz = z - p.z;
    float len = horizontal_length(d);
    if (len == 0.0f) {
        return std::sqrt(dx * dx + dz * dz);
    }
    return std::fabs(dx * d.z - dz * d.x) / len;
}

float point_distance(const Vector3& p, float x, float z) {
    return horizontal_length(Horizontal{x - p.x, z - p.z});
}

// Projection of (x, z) onto one segment; false when it does not accept it.
bool project_segment(const TrafficSegment& g, float x, float z, float* s, float* lateral) {
    if (g.curved != 0) {
        EndMeasures m = end_measures(g, x, z);
        if (!m.accepts()) {
            return false;
        }
        *s = g.length * m.fraction();
        Vector3 q = traffic_segment_point(g, *s);
        Vector3 side = traffic_segment_side(g, *s);
        *lateral = (x - q.x) * side.x + (z - q.z) * side.z;
        return true;
    }
    Horizontal h = unit(Horizontal{g.t0.x, g.t0.z});
    float u = (x - g.p0.x) * h.x + (z - g.p0.z) * h.z;
    if (u < 0.0f || u > g.plainLength) {
        return false;
    }
    *s = g.plainLength > 0.0f ? u / g.plainLength * g.length : 0.0f;
    *lateral = (x - g.p0.x) * g.t1.x + (z - g.p0.z) * g.t1.z;
    return true;
}

// The chord height and distance of (x, z) on one segment; false when it does
// not accept it.
bool segment_height(const TrafficSegment& g, float x, float z, float* height, float* lateral) {
    if (g.curved != 0) {
        EndMeasures m = end_measures(g, x, z);
        if (!m.accepts()) {
            return false;
        }
        float sum = m.a + m.b;
        *height = sum > 0.0f ? g.p0.y * m.b / sum + g.p1.y * m.a / sum : g.p0.y;
        *lateral = line_distance(g.p0, Horizontal{g.p1.x - g.p0.x, g.p1.z - g.p0.z}, x, z);
        return true;
    }
    Horizontal h{g.t0.x, g.t0.z};
    float span = horizontal_length(h) * g.length;
    Horizontal hu = unit(h);
    float u = (x - g.p0.x) * hu.x + (z - g.p0.z) * hu.z;
    if (u < 0.0f || u > span) {
        return false;
    }
    *height = span > 0.0f ? g.p0.y + (g.p1.y - g.p0.y) * (u / span) : g.p0.y;
    *lateral = line_distance(g.p0, h, x, z);
    return true;
}

} // namespace

bool TrafficPath::project(float x, float z, float* distance, float* lateral) const {
    bool found = false;
    float before = 0.0f;
    for (int i = 0; i < count; ++i) {
        float s;
        float l;
        if (project_segment(segments[i], x, z, &s, &l) &&
            (!found || std::fabs(l) < std::fabs(*lateral))) {
            *distance = before + s;
            *lateral = l;
            found = true;
        }
        before += segments[i].length;
    }
    return found;
}

bool TrafficPath::projectOrEnd(float x, float z, float* distance, float* lateral) const {
    float before = 0.0f;
    for (int i = 0; i < count; ++i) {
        const TrafficSegment& g = segments[i];
        float s;
        float l;
        if (!project_segment(g, x, z, &s, &l)) {
            float to0 = point_distance(g.p0, x, z);
            float to1 = point_distance(g.p1, x, z);
            s = to0 < to1 ? 0.0f : g.length;
            l = to0 < to1 ? to0 : to1;
        }
        if (i == 0 || std::fabs(l) < std::fabs(*lateral)) {
            *distance = before + s;
            *lateral = l;
        }
        before += g.length;
    }
    return count > 0;
}

bool TrafficPath::heightAt(float x, float z, float* height, float* lateral) const {
    bool found = false;
    for (int i = 0; i < count; ++i) {
        float h;
        float l;
        if (segment_height(segments[i], x, z, &h, &l) && (!found || l < *lateral)) {
            *height = h;
            *lateral = l;
            found = true;
        }
    }
    return found;
}

bool traffic_segment_height(const TrafficSegment& segment, float x, float z, float* height,
                            float* lateral) {
    return segment_height(segment, x, z, height, lateral);
}

#pragma once

#include "platform/Vector3.h"

#include <cstdint>

// One piece of a TrafficPath: a cubic Hermite curve or a straight line, with
// distance s running from 0 at p0 to length at p1.
//
// Curved (curved != 0): t0 and t1 are the tangents at p0 and p1, pointing
// along increasing distance, with the Hermite magnitudes; the curve's
// parameter is t = s / length. Straight: t0 is the unit direction from p0 to
// p1, t1 the unit horizontal side vector at right angles to it, plainLength
// the horizontal length. The spare value is the segment's own number: roads
// carry twice their track count in it, the route planner's lines 1.0.
struct TrafficSegment {
    Vector3 p0;
    Vector3 p1;
    Vector3 t0;
    Vector3 t1;
    float length;
    float plainLength;
    std::uint8_t curved;
    float spareValue;
};

// The point at distance s within the segment (s may lie outside 0..length:
// the curve or line is extrapolated).
Vector3 traffic_segment_point(const TrafficSegment& segment, float s);
// The unit direction at s, along increasing distance: the normalised curve
// derivative (left as it is when its length is 0), or t0 of a straight one.
Vector3 traffic_segment_direction(const TrafficSegment& segment, float s);
// The horizontal side vector at s: (-dz, 0, dx) of the curve derivative,
// normalised (left as it is when its horizontal length is 0), or t1 of a
// straight one.
Vector3 traffic_segment_side(const TrafficSegment& segment, float s);
// The height of the chord p0-p1 under the horizontal point (x, z) and the
// horizontal distance from it, when the segment accepts the point (as
// TrafficPath::heightAt measures each segment).
bool traffic_segment_height(const TrafficSegment& segment, float x, float z, float* height,
                            float* lateral);

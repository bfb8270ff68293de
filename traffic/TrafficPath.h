#pragma once

#include "traffic/TrafficSegment.h"

#include "platform/Vector3.h"

// A curve of straight and cubic segments, measured by distance from the start
// of its first segment. Roads, tracks and routes carry one; crossing paths
// carry a single segment. The start point and direction are the first
// segment's p0 and t0; the end point is the last segment's p1 and the end
// direction points from there back into the path (the reverse of the last
// segment's t0 when it is straight, of its t1 when it is curved). Tracks and
// routes are stored against the direction of travel: distance 0 is where a
// car leaves them.
//
// A distance is located segment by segment: from the first, while it is not
// smaller than the current segment's length and a further segment exists, it
// is reduced by that length and the next segment taken; the last segment takes
// whatever remains. So distances beyond the end extrapolate on the last
// segment and negative ones on the first, and a distance equal to a segment's
// length lies on the next one. An empty path gives its start point and
// direction and a spare value of 0.
//
// The path owns its segment array (sys_alloc); an empty path has none. Not
// copyable; game thread only.
class TrafficPath {
public:
    TrafficPath() = default;
    ~TrafficPath() { clear(); }
    TrafficPath(const TrafficPath&) = delete;
    TrafficPath& operator=(const TrafficPath&) = delete;

    // Frees the segments: count 0, total length 0, points and directions 0.
    void clear();
    // Replaces the segments by count uninitialised ones (none for 0), for a
    // reader that fills them and then calls finishSegments. 0, or -1 when the
    // array cannot be allocated (the path is then empty).
    int setSegmentCount(int count);
    // The total length as the sum of the segment lengths taken in order, and
    // the start and end points and directions, from the segments.
    void finishSegments();

    Vector3 pointAt(float d) const;
    // The unit direction at d along increasing distance.
    Vector3 directionAt(float d) const;
    // The point at d moved by offset times the horizontal side vector there.
    Vector3 offsetPointAt(float d, float offset) const;
    float spareValueAt(float d) const;
    void setSpareValue(float value);

    // Projects the horizontal point (x, z) onto the path. A segment that
    // accepts it gives a distance (lengths of the segments before it plus the
    // distance within it) and a signed lateral offset; the first accepting
    // segment is kept and a later one replaces it only when its lateral
    // offset is strictly smaller in magnitude. True when any segment accepted;
    // the outputs are then written.
    bool project(float x, float z, float* distance, float* lateral) const;
    // As project, but a segment that does not accept the point competes too:
    // with its start (distance within it 0, lateral the horizontal distance to
    // p0) when p0 is nearer than p1, else with its end (its length, the
    // distance to p1). True whenever the path has a segment.
    bool projectOrEnd(float x, float z, float* distance, float* lateral) const;
    // The height of the chord p0-p1 of the accepting segment whose horizontal
    // distance from that chord is smallest (the first on ties). True when any
    // segment accepted; the outputs are then written.
    bool heightAt(float x, float z, float* height, float* lateral) const;

    // Appends the straight segment p0 -> p1 with the given spare value. 0, or
    // -1 when the array cannot grow (the path is unchanged).
    int addLine(const Vector3& p0, const Vector3& p1, float spareValue);
    // Appends other, forwards or last segment first, joined by a curved
    // connector when it does not meet this path's end. An empty other adds
    // nothing. 0, or -1 when the array cannot grow (the path is unchanged).
    int append(const TrafficPath& other, bool reversed);

    int count = 0;
    TrafficSegment* segments = nullptr;
    float totalLength = 0.0f;
    Vector3 startPoint{};
    Vector3 endPoint{};
    Vector3 startDirection{};
    Vector3 endDirection{};

private:
    // The segment holding d, with d reduced to the distance within it.
    const TrafficSegment& locate(float* d) const;
    // Room for extra more segments; false when the array cannot grow.
    bool grow(int extra);
};

// The curved segment from p0, leaving along d0, to p1, arriving along d1 (both
// along increasing distance; normalised here). Its tangents start from an
// estimate of the arc length and are scaled by each 100-chord measurement of
// the curve over the estimate before it, until a measurement lies within 1 %
// of that estimate; length and plain length are the last measurement. The
// spare value is left 0.
TrafficSegment traffic_connector(const Vector3& p0, const Vector3& d0, const Vector3& p1,
                                 const Vector3& d1);

/*
 * Builds a chain of segments and answers questions about a distance along it. It is filled either
 * by setSegmentCount, the caller's writes and finishSegments, or piece by piece with addLine and
 * append, which keep the total length and end data up to date themselves. The distance queries
 * first check for an empty path, then let locate pick the segment and leave the geometry to the
 * traffic_segment functions.
 */
#include "traffic/TrafficPath.h"

#include "platform/sys_memory.h"

#include <climits>

namespace {

Vector3 negated(const Vector3& v) {
    return Vector3{-v.x, -v.y, -v.z};
}

// The segment of other at position i of its copy, forwards or reversed.
TrafficSegment copied_segment(const TrafficPath& other, int i, bool reversed) {
    if (!reversed) {
        return other.segments[i];
    }
    TrafficSegment g = other.segments[other.count - 1 - i];
    Vector3 p0 = g.p0;
    g.p0 = g.p1;
    g.p1 = p0;
    // Reversing a curve swaps its tangents and turns both round, so that they again point along
    // increasing distance. A straight segment keeps its vectors in place, since t1 is its side
    // vector; that is negated too because the side follows the direction.
    if (g.curved != 0) {
        Vector3 t0 = g.t0;
        g.t0 = negated(g.t1);
        g.t1 = negated(t0);
    } else {
        g.t0 = negated(g.t0);
        g.t1 = negated(g.t1);
    }
    return g;
}

} // namespace

void TrafficPath::clear() {
    sys_free(segments);
    segments = nullptr;
    count = 0;
    totalLength = 0.0f;
    startPoint = Vector3{};
    endPoint = Vector3{};
    startDirection = Vector3{};
    endDirection = Vector3{};
}

int TrafficPath::setSegmentCount(int n) {
    clear();
    if (n <= 0) {
        return 0;
    }
    // Computed in 64 bits because the allocator takes an int. The path was cleared above and count
    // is set only after success, so a failure leaves it empty.
    long long bytes = (long long)n * (long long)sizeof(TrafficSegment);
    if (bytes > INT_MAX) {
        return -1;
    }
    segments = static_cast<TrafficSegment*>(sys_alloc(int(bytes)));
    if (segments == nullptr) {
        return -1;
    }
    count = n;
    return 0;
}

void TrafficPath::finishSegments() {
    totalLength = 0.0f;
    for (int i = 0; i < count; ++i) {
        totalLength += segments[i].length;
    }
    if (count == 0) {
        return;
    }
    const TrafficSegment& first = segments[0];
    const TrafficSegment& last = segments[count - 1];
    startPoint = first.p0;
    startDirection = first.t0;
    endPoint = last.p1;
    // The t1 of a straight segment is its side vector, so t0 has to serve as its direction.
    endDirection = negated(last.curved != 0 ? last.t1 : last.t0);
}

// Needs at least one segment. With lengths 10 and 5, a distance of 12 gives the second segment and
// 2, 10 gives the second and 0, and 20 gives the second and 10.
const TrafficSegment& TrafficPath::locate(float* d) const {
    int i = 0;
    while (*d >= segments[i].length && i + 1 < count) {
        *d -= segments[i].length;
        ++i;
    }
    return segments[i];
}

Vector3 TrafficPath::pointAt(float d) const {
    if (count == 0) {
        return startPoint;
    }
    const TrafficSegment& g = locate(&d);
    return traffic_segment_point(g, d);
}

Vector3 TrafficPath::directionAt(float d) const {
    if (count == 0) {
        return startDirection;
    }
    const TrafficSegment& g = locate(&d);
    return traffic_segment_direction(g, d);
}

Vector3 TrafficPath::offsetPointAt(float d, float offset) const {
    if (count == 0) {
        return startPoint;
    }
    const TrafficSegment& g = locate(&d);
    Vector3 p = traffic_segment_point(g, d);
    // The side vector has no height, so the offset point keeps the height of the path.
    p.addScaled(traffic_segment_side(g, d), offset);
    return p;
}

float TrafficPath::spareValueAt(float d) const {
    if (count == 0) {
        return 0.0f;
    }
    return locate(&d).spareValue;
}

void TrafficPath::setSpareValue(float value) {
    for (int i = 0; i < count; ++i) {
        segments[i].spareValue = value;
    }
}

bool TrafficPath::grow(int extra) {
    long long bytes = ((long long)count + extra) * (long long)sizeof(TrafficSegment);
    if (bytes > INT_MAX) {
        return false;
    }
    void* grown = sys_realloc(segments, int(bytes));
    if (grown == nullptr) {
        return false;
    }
    // Stored only after the null check, so a failure leaves segments and count as they were.
    // Callers raise count themselves once the new places are filled.
    segments = static_cast<TrafficSegment*>(grown);
    return true;
}

int TrafficPath::addLine(const Vector3& p0, const Vector3& p1, float spareValue) {
    if (!grow(1)) {
        return -1;
    }
    Vector3 d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    TrafficSegment& g = segments[count];
    g.p0 = p0;
    g.p1 = p1;
    g.t0 = d;
    g.t0.normalize();
    // A quarter turn of the horizontal direction: a line along (1, 0, 0) gets the side (0, 0, 1).
    // A line rising 4 over 3 has length 5 and plainLength 3.
    g.t1 = Vector3{-d.z, 0.0f, d.x};
    g.t1.normalize();
    g.length = d.length();
    g.plainLength = Vector3{d.x, 0.0f, d.z}.length();
    g.curved = 0;
    g.spareValue = spareValue;
    if (count == 0) {
        startPoint = p0;
        startDirection = g.t0;
    }
    ++count;
    totalLength += g.length;
    endPoint = p1;
    endDirection = negated(g.t0);
    return 0;
}

int TrafficPath::append(const TrafficPath& other, bool reversed) {
    if (other.count == 0) {
        return 0;
    }
    Vector3 join = reversed ? other.endPoint : other.startPoint;
    Vector3 gap{join.x - endPoint.x, join.y - endPoint.y, join.z - endPoint.z};
    // The gap is compared squared, so ends up to about 0.03 apart count as meeting. An empty path
    // has no end to connect from.
    bool connect = count > 0 && gap.x * gap.x + gap.y * gap.y + gap.z * gap.z > 0.001f;
    // Room for the connector and the copies is made in one go, so no failure can come after the
    // path has begun to change.
    if (!grow(other.count + (connect ? 1 : 0))) {
        return -1;
    }
    if (connect) {
        // endDirection points back into this path and is negated to lead out of it. When other is
        // reversed, its endDirection already points the way the copy runs.
        TrafficSegment c = traffic_connector(endPoint, negated(endDirection), join,
                                             reversed ? other.endDirection : other.startDirection);
        float theirs = other.segments[0].spareValue;
        float ours = segments[count - 1].spareValue;
        c.spareValue = theirs < ours ? theirs : ours;
        segments[count++] = c;
        totalLength += c.length;
    }
    for (int i = 0; i < other.count; ++i) {
        segments[count + i] = copied_segment(other, i, reversed);
    }
    bool wasEmpty = count == 0;
    count += other.count;
    endPoint = reversed ? other.startPoint : other.endPoint;
    endDirection = reversed ? other.startDirection : other.endDirection;
    if (wasEmpty) {
        startPoint = other.startPoint;
        startDirection = other.startDirection;
    }
    totalLength += other.totalLength;
    return 0;
}

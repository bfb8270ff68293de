/*
 * Checks path geometry against an independent oracle and against hand-worked numbers. The helpers
 * build straight and curved segments and fill a path with them, and expected_at works out in
 * double precision where a distance lies, so the float results of the path queries have something
 * to be measured by. The later tests build paths through addLine and append instead, and look at
 * the derived ends, lengths, tangents and connecting segments.
 */
#include "traffic/TrafficPath.h"

#include "tests/traffic/path_oracle.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kTolerance = 1e-5;

void expect_near(const Vector3& v, Vec expected, double tolerance = kTolerance) {
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

// Lets addLine derive the direction, side vector and lengths, so a straight segment in a test
// carries the same values as one in a real path. The segment is returned by value because the
// local path is gone after the call.
TrafficSegment straight(Vector3 p0, Vector3 p1, float spare) {
    TrafficPath line;
    line.addLine(p0, p1, spare);
    return line.segments[0];
}

// Both length fields take the given number; nothing measures the curve. The tangents keep their
// size, as it shapes the curve, unlike the unit vectors of a straight segment.
TrafficSegment curved(Vector3 p0, Vector3 t0, Vector3 p1, Vector3 t1, float length, float spare) {
    return TrafficSegment{p0, p1, t0, t1, length, length, 1, spare};
}

// A path holding exactly the given segments.
void fill(TrafficPath& path, std::initializer_list<TrafficSegment> segments) {
    // The count must be set before the segments are written, and finishSegments must come after
    // the last of them. A failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_EQ(path.setSegmentCount(int(segments.size())), 0);
    int i = 0;
    for (const TrafficSegment& g : segments) {
        path.segments[i++] = g;
    }
    path.finishSegments();
}

// Where a distance of the path lies, by the path's rule, and the oracle's
// point, direction and side vector there.
struct Expected {
    Vec point;
    Vec direction;
    Vec side;
    float spare;
};

// Needs a path with at least one segment, since the loop reads a segment's length before it looks
// at the count. With lengths 10, 10.5 and 10, distance 12.25 leaves 2.25 on the curve, so t is
// 2.25 / 10.5. The last segment takes whatever remains: 34 becomes 13.5 on it, 3.5 past its end. A
// negative distance stays on the first segment.
Expected expected_at(const TrafficPath& path, double d) {
    int i = 0;
    while (d >= path.segments[i].length && i + 1 < path.count) {
        d -= path.segments[i].length;
        ++i;
    }
    const TrafficSegment& g = path.segments[i];
    Expected e{};
    e.spare = g.spareValue;
    if (!g.curved) {
        // On a straight segment t0 has length 1, so d is used directly, and t1 holds the side
        // vector rather than a tangent.
        e.point = Vec{g.p0.x + d * g.t0.x, g.p0.y + d * g.t0.y, g.p0.z + d * g.t0.z};
        e.direction = vec(g.t0);
        e.side = vec(g.t1);
        return e;
    }
    double t = d / g.length;
    e.point = hermite_point(g, t);
    Vec v = hermite_derivative(g, t);
    double len = vec_length(v);
    e.direction = Vec{v.x / len, v.y / len, v.z / len};
    double h = std::hypot(v.x, v.z);
    // The side vector is the direction turned a quarter in the x/z plane, with no height: (1, 0,
    // 0) gives (0, 0, 1). It needs a direction that isn't vertical, or h would be zero.
    e.side = Vec{-v.z / h, 0, v.x / h};
    return e;
}

} // namespace

TEST(TrafficPath, OperationsFollowTheSegmentFormulas) {
    // A straight segment, a curve bending up and to the side, a straight end.
    TrafficPath path;
    fill(path, {straight({0, 0, 0}, {10, 0, 0}, 2.0f),
                curved({10, 0, 0}, {8, 0, 0}, {16, 2, 6}, {0, 1, 9}, 10.5f, 4.0f),
                straight({16, 2, 6}, {16, 2, 16}, 6.0f)});
    // The list covers a point before the start, both joints exactly, a point just short of the
    // second joint, and one past the end at 30.5.
    const double distances[] = {-3.0, 0.0, 4.5, 10.0, 12.25, 15.0, 20.49, 20.5, 27.0, 34.0};
    for (double d : distances) {
        SCOPED_TRACE(d);
        Expected e = expected_at(path, d);
        expect_near(path.pointAt(float(d)), e.point);
        expect_near(path.directionAt(float(d)), e.direction);
        Vec offset{e.point.x + 1.5 * e.side.x, e.point.y + 1.5 * e.side.y,
                   e.point.z + 1.5 * e.side.z};
        expect_near(path.offsetPointAt(float(d), 1.5f), offset);
        EXPECT_EQ(path.spareValueAt(float(d)), e.spare);
    }
    // A distance equal to a segment's length lies on the next segment.
    EXPECT_EQ(path.spareValueAt(10.0f), 4.0f);
    // The joint is 10 + 10.5, which a float holds exactly, so the comparison at the boundary
    // doesn't depend on rounding.
    EXPECT_EQ(path.spareValueAt(20.5f), 6.0f);
    // Directions point along increasing distance.
    EXPECT_GT(path.directionAt(12.0f).x, 0.0f);
    path.setSpareValue(8.0f);
    for (int i = 0; i < path.count; ++i) {
        EXPECT_EQ(path.segments[i].spareValue, 8.0f);
    }
}

TEST(TrafficPath, DistancesPastEitherEndExtrapolate) {
    TrafficPath path;
    path.addLine({0, 0, 0}, {10, 0, 0}, 1.0f);
    expect_near(path.pointAt(12.0f), Vec{12, 0, 0});
    expect_near(path.pointAt(-2.0f), Vec{-2, 0, 0});
    TrafficPath empty;
    // An empty path answers with zeros, so callers get a defined value without checking the count.
    expect_near(empty.pointAt(3.0f), Vec{0, 0, 0});
    EXPECT_EQ(empty.spareValueAt(3.0f), 0.0f);
}

TEST(TrafficPath, AddLineSetsItsSegmentAndThePathEnds) {
    TrafficPath path;
    ASSERT_EQ(path.addLine({1, 2, 3}, {4, 6, 3}, 2.5f), 0);
    ASSERT_EQ(path.addLine({4, 6, 3}, {4, 6, 7}, 1.0f), 0);
    const TrafficSegment& g = path.segments[0];
    expect_near(g.t0, Vec{0.6, 0.8, 0});
    expect_near(g.t1, Vec{0, 0, 1}); // (-dz, 0, dx) normalised
    EXPECT_FLOAT_EQ(g.length, 5.0f);
    // The plain length leaves out the height: the step is (3, 4, 0), so the full length is 5 and
    // the plain one 3.
    EXPECT_FLOAT_EQ(g.plainLength, 3.0f);
    EXPECT_EQ(g.curved, 0);
    EXPECT_EQ(g.spareValue, 2.5f);
    EXPECT_FLOAT_EQ(path.totalLength, 9.0f);
    expect_near(path.startPoint, Vec{1, 2, 3});
    expect_near(path.startDirection, Vec{0.6, 0.8, 0});
    expect_near(path.endPoint, Vec{4, 6, 7});
    // The end direction points back into the path. The last line runs along +z, so its end
    // direction is -z, while the start direction points forward.
    expect_near(path.endDirection, Vec{0, 0, -1});
}

TEST(TrafficPath, ReversedCopiesSwapEndsAndNegateTangents) {
    TrafficSegment line = straight({0, 0, 0}, {10, 0, 0}, 3.0f);
    TrafficSegment curve = curved({10, 0, 0}, {6, 0, 0}, {15, 0, 5}, {0, 0, 6}, 8.0f, 5.0f);
    TrafficPath other;
    fill(other, {line, curve});
    TrafficPath path;
    // Appending to an empty path adds no connector, so the total below is just 8 + 10.
    ASSERT_EQ(path.append(other, true), 0);
    ASSERT_EQ(path.count, 2);
    const TrafficSegment& a = path.segments[0]; // the curve, last first
    const TrafficSegment& b = path.segments[1];
    expect_near(a.p0, vec(curve.p1));
    expect_near(a.p1, vec(curve.p0));
    expect_near(a.t0, Vec{0, 0, -6}); // -(old t1)
    expect_near(a.t1, Vec{-6, 0, 0}); // -(old t0)
    EXPECT_EQ(a.length, 8.0f);
    EXPECT_EQ(a.spareValue, 5.0f);
    expect_near(b.p0, vec(line.p1));
    expect_near(b.p1, vec(line.p0));
    expect_near(b.t0, Vec{-1, 0, 0}); // -(old t0)
    // The side vector is negated in place, not swapped with t0 as on a curve, because turning a
    // straight segment round also turns its side.
    expect_near(b.t1, Vec{0, 0, -1}); // -(old t1)
    EXPECT_EQ(b.spareValue, 3.0f);
    EXPECT_FLOAT_EQ(path.totalLength, 18.0f);
    // The end is the other's start; the start fields are copied from the
    // other's start although the first segment begins at its end.
    expect_near(path.endPoint, Vec{0, 0, 0});
    expect_near(path.endDirection, vec(other.startDirection));
    expect_near(path.startPoint, vec(other.startPoint));
    expect_near(path.startDirection, vec(other.startDirection));
    expect_near(path.segments[0].p0, vec(other.endPoint));
}

TEST(TrafficPath, AppendJoinsWithAConnectorOnlyAcrossAGap) {
    struct Row {
        float gap;
        int segments;
    };
    // The middle rows bracket the gap limit: ends 0.03 apart count as touching, ends 0.04 apart
    // get a third segment between them.
    const Row rows[] = {{0.0f, 2}, {0.03f, 2}, {0.04f, 3}, {2.0f, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gap);
        TrafficPath path;
        path.addLine({0, 0, 0}, {10, 0, 0}, 4.0f);
        TrafficPath other;
        other.addLine({10 + row.gap, 0, 0}, {20, 0, 0}, 2.0f);
        ASSERT_EQ(path.append(other, false), 0);
        ASSERT_EQ(path.count, row.segments);
        // The connector is a curve, so its length is read back from the path; what matters is that
        // the total includes it.
        float connector = row.segments == 3 ? path.segments[1].length : 0.0f;
        EXPECT_FLOAT_EQ(path.totalLength, 10.0f + connector + other.totalLength);
        expect_near(path.endPoint, Vec{20, 0, 0});
        if (row.segments == 3) {
            const TrafficSegment& c = path.segments[1];
            EXPECT_EQ(c.curved, 1);
            EXPECT_EQ(c.spareValue, 2.0f); // the smaller neighbour's
            expect_near(c.p0, Vec{10, 0, 0});
            expect_near(c.p1, Vec{10 + row.gap, 0, 0});
        }
    }
}

TEST(TrafficPath, ConnectorTakesTheSmallerSpareValueOfItsNeighbours) {
    struct Row {
        const char* name;
        bool reversed;
        float ours;
        float expected;
    };
    // The other path's first segment has 6, its last 1: reversed, the first
    // still counts.
    const Row rows[] = {{"ours smaller", false, 2.0f, 2.0f},
                        {"theirs smaller", false, 8.0f, 6.0f},
                        {"reversed, theirs first", true, 8.0f, 6.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TrafficPath path;
        path.addLine({0, 0, 0}, {10, 0, 0}, row.ours);
        TrafficPath other;
        other.addLine({20, 0, 5}, {30, 0, 5}, 6.0f);
        other.addLine({30, 0, 5}, {40, 0, 5}, 1.0f);
        ASSERT_EQ(path.append(other, row.reversed), 0);
        ASSERT_EQ(path.count, 4);
        EXPECT_EQ(path.segments[1].spareValue, row.expected);
        // Reversed, the other path is entered from its far end at x = 40, so the connector must
        // end there.
        expect_near(path.segments[1].p1, row.reversed ? Vec{40, 0, 5} : Vec{20, 0, 5});
    }
}

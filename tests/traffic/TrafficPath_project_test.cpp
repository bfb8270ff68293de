#include "traffic/TrafficPath.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The paths of the tables: a straight segment along x; a straight segment
// climbing 2 m over its 10 m along x; a curve from (0, 0, 0) leaving along +x
// to (10, 2, 10) arriving along +z; and a bend of two straight segments,
// (0, 0, 0) to (10, 0, 0) to (10, 0, 10).
enum Shape { FLAT, SLOPE, CURVE, BEND };

void make(TrafficPath& path, Shape shape) {
    switch (shape) {
    case FLAT:
        path.addLine({0, 0, 0}, {10, 0, 0}, 0.0f);
        break;
    case SLOPE:
        path.addLine({0, 0, 0}, {10, 2, 0}, 0.0f);
        break;
    case CURVE:
        path.setSegmentCount(1);
        path.segments[0] =
            TrafficSegment{{0, 0, 0}, {10, 2, 10}, {12, 0, 0}, {0, 0, 12}, 16.0f, 16.0f, 1, 0.0f};
        path.finishSegments();
        break;
    case BEND:
        path.addLine({0, 0, 0}, {10, 0, 0}, 0.0f);
        path.addLine({10, 0, 0}, {10, 0, 10}, 0.0f);
        break;
    }
}

struct Row {
    const char* name;
    Shape shape;
    float x;
    float z;
    bool accepted;
    float distance; // or height
    float lateral;
};

constexpr float kTolerance = 1e-4f;

using Query = bool (TrafficPath::*)(float, float, float*, float*) const;

// Runs each row through the query on its path: whether it accepts and, when
// it does, the two outputs.
template <std::size_t N>
void expect_rows(const Row (&rows)[N], Query query) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TrafficPath path;
        make(path, row.shape);
        float first = -99;
        float second = -99;
        ASSERT_EQ((path.*query)(row.x, row.z, &first, &second), row.accepted);
        if (row.accepted) {
            EXPECT_NEAR(first, row.distance, kTolerance);
            EXPECT_NEAR(second, row.lateral, kTolerance);
        }
    }
}

} // namespace

TEST(TrafficPathProject, SegmentsAcceptPointsBetweenTheirEnds) {
    const Row rows[] = {
        {"straight, inside", FLAT, 5, 2, true, 5, 2},
        {"straight, at its start", FLAT, 0, -3, true, 0, -3},
        {"straight, at its end", FLAT, 10, 1, true, 10, 1},
        {"straight, before its start", FLAT, -0.1f, 0, false, 0, 0},
        {"straight, past its end", FLAT, 10.1f, 0, false, 0, 0},
        // Distances along the slope scale the horizontal share up to its length.
        {"sloped straight", SLOPE, 5, 0, true, 5.0990195f, 0},
        {"curve, at its start", CURVE, 0, 0, true, 0, 0},
        {"curve, at its end", CURVE, 10, 10, true, 16, 0},
        {"curve, before its start", CURVE, -1, 5, false, 0, 0},
        {"curve, past its end", CURVE, 5, 11, false, 0, 0},
        // Both segments take (9, 1) one metre from their lines: the first wins.
        {"bend, tie", BEND, 9, 1, true, 9, 1},
        // (9.5, 1) lies half a metre from the second: strictly nearer wins.
        {"bend, second nearer", BEND, 9.5f, 1, true, 11, 0.5f},
    };
    expect_rows(rows, &TrafficPath::project);
}

TEST(TrafficPathProject, CurveGivesTheSignedOffsetFromItsPoint) {
    TrafficPath path;
    make(path, CURVE);
    // Along the start tangent a and back along the end tangent b split the
    // length: (7, 3) has a = 7, b = 7, so it projects at half the length.
    float distance;
    float lateral;
    ASSERT_TRUE(path.project(7, 3, &distance, &lateral));
    EXPECT_NEAR(distance, 8.0f, kTolerance);
    Vector3 q = path.pointAt(8.0f);
    Vector3 side = path.offsetPointAt(8.0f, 1.0f);
    float expected = (7 - q.x) * (side.x - q.x) + (3 - q.z) * (side.z - q.z);
    EXPECT_NEAR(lateral, expected, kTolerance);
    EXPECT_LT(lateral, 0.0f); // (7, 3) lies outside the bend, against the side vector
}

TEST(TrafficPathProject, ProjectOrEndLetsEverySegmentCompete) {
    const Row rows[] = {
        {"accepted as by project", FLAT, 5, 2, true, 5, 2},
        {"before the start: its start", FLAT, -3, 4, true, 0, 5},
        {"past the end: its end", FLAT, 14, 3, true, 10, 5},
        // The first segment's start (5.385 away) beats the second's projection
        // (12 away).
        {"end nearer than a projection", BEND, -2, 5, true, 0, 5.3851648f},
        // The second segment's end (10.05 away) beats the first's projection
        // (20 away).
        {"later end strictly nearer", BEND, 9, 20, true, 20, 10.049876f},
    };
    expect_rows(rows, &TrafficPath::projectOrEnd);
    TrafficPath empty;
    float distance;
    float lateral;
    EXPECT_FALSE(empty.projectOrEnd(0, 0, &distance, &lateral));
}

TEST(TrafficPathProject, HeightIsOnTheChordOfTheNearestAcceptingSegment) {
    const Row rows[] = {
        {"slope, start", SLOPE, 0, 1, true, 0, 1},
        {"slope, middle", SLOPE, 5, -2, true, 1, 2},
        {"slope, end", SLOPE, 10, 0.5f, true, 2, 0.5f},
        {"slope, past its end", SLOPE, 10.5f, 0, false, 0, 0},
        {"curve, start", CURVE, 0, 0, true, 0, 0},
        {"curve, end", CURVE, 10, 10, true, 2, 0},
        // a = 7, b = 7: halfway up; lateral from the chord (0, 0)-(10, 10).
        {"curve, between", CURVE, 7, 3, true, 1, 2.8284271f},
        {"curve, outside", CURVE, -1, 5, false, 0, 0},
        {"bend, tie keeps the first", BEND, 9, 1, true, 0, 1},
    };
    expect_rows(rows, &TrafficPath::heightAt);
}

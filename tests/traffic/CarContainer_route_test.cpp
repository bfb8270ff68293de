#include "traffic/CarContainer.h"
#include "traffic/RouteSearch.h"

#include "tests/traffic/road_fixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

// routes.roads: s0 (0, 0, 0) and g0 (100, 0, 0) joined by wide1 and wide2 of
// 2 tracks by m1 (120 m) and by narrow1 and narrow2 of 1 track by m2
// (110 m); the chain p0 - p1 - p2 - p3 of 100 m roads along z = 300; q0 and
// q1 joined only by a closed road; lone, which no road reaches.

namespace {

enum Crossing { S0, G0, M1, M2, P0, P1, P2, P3, Q0, Q1, LONE };
enum Road { WIDE1, WIDE2, NARROW1, NARROW2, P01, P12, P23, CLOSED };

void expect_at(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.z, z, 1e-3);
}

class Routes : public ::testing::Test {
protected:
    Routes() : net("routes.bin") {}
    const Vector3& centre(Crossing c) { return net.container.crossings.at(c)->centre; }
    const TrafficPath& road(Road r) { return net.container.roads.at(r)->path; }
    std::unique_ptr<TrafficPath> route(const Vector3& s, const Vector3& g, int fs, int fg) {
        return std::unique_ptr<TrafficPath>(net.container.route(s, g, fs, fg));
    }
    // A point d metres from crossing a towards crossing b.
    Vector3 towards(Crossing a, Crossing b, float d) {
        Vector3 u{centre(b).x - centre(a).x, 0, centre(b).z - centre(a).z};
        u.normalize();
        return Vector3{centre(a).x + d * u.x, 0, centre(a).z + d * u.z};
    }
    LoadedNetwork net;
};

} // namespace

TEST_F(Routes, StartAndGoalAtOneCrossingGiveALineFromGoalToStart) {
    ASSERT_TRUE(net.loaded);
    Vector3 s{1, 0, 1};
    Vector3 g{-1, 0, 2};
    auto path = route(s, g, 1, 1);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->count, 1);
    EXPECT_EQ(path->segments[0].curved, 0);
    EXPECT_EQ(path->segments[0].spareValue, 1.0f);
    expect_at(path->pointAt(0), g.x, g.y, g.z);
    expect_at(path->pointAt(path->totalLength), s.x, s.y, s.z);
}

TEST_F(Routes, StartAndGoalOnOneRoadGiveThatRoadWhole) {
    ASSERT_TRUE(net.loaded);
    // wide1 runs from end B (m1, distance 0) to end A (s0).
    struct Row {
        const char* name;
        Vector3 s;
        Vector3 g;
        Crossing first; // where the route begins (distance 0)
    };
    const Row rows[] = {
        {"goal nearer end B", towards(S0, M1, 10), towards(M1, S0, 10), M1},
        {"goal nearer end A: reversed", towards(M1, S0, 10), towards(S0, M1, 10), S0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto path = route(row.s, row.g, 0, 0);
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->count, road(WIDE1).count);
        EXPECT_FLOAT_EQ(path->totalLength, road(WIDE1).totalLength);
        Vector3 first = centre(row.first);
        expect_at(path->pointAt(0), first.x, first.y, first.z);
    }
}

TEST_F(Routes, StartAtAnEndOfTheGoalRoadGivesThatRoadWhole) {
    ASSERT_TRUE(net.loaded);
    // G lies on wide1 10 m from m1 (its end B), so m1 is the goal crossing
    // and s0 the far one; the start is on its crossing.
    struct Row {
        const char* name;
        Vector3 s;
        Crossing first; // where the route begins (distance 0)
        Crossing last;
    };
    const Row rows[] = {
        {"start at the goal crossing", towards(M1, G0, 3), S0, M1},
        {"start at the far crossing", towards(S0, M2, 3), M1, S0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto path = route(row.s, towards(M1, S0, 10), 1, 0);
        ASSERT_NE(path, nullptr);
        EXPECT_FLOAT_EQ(path->totalLength, road(WIDE1).totalLength);
        expect_at(path->pointAt(0), centre(row.first).x, 0, centre(row.first).z);
        expect_at(path->pointAt(path->totalLength), centre(row.last).x, 0, centre(row.last).z);
    }
}

TEST_F(Routes, RoadsOfMoreTracksCostLessPerMetre) {
    ASSERT_TRUE(net.loaded);
    const CarContainer& c = net.container;
    EXPECT_EQ(c.roadWeightLimit, 4.0f);
    // 120 m at 1.0 a metre beat 110 m at 1.2.
    auto path = route(centre(S0), centre(G0), 1, 1);
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(path->totalLength, 120.0f, 1e-3);
    Vector3 middle = path->pointAt(60.0f);
    expect_at(middle, centre(M1).x, centre(M1).y, centre(M1).z);
    expect_at(path->pointAt(0), centre(G0).x, 0, centre(G0).z);

    RouteSearch search(c, RouteGoal{c.crossings.at(G0), c.crossings.at(G0), 0, 0, false});
    ASSERT_EQ(search.seed(c.crossings.at(S0), 0.0f), 0);
    search.resetCosts();
    ASSERT_GE(search.run(), 0);
    EXPECT_NEAR(search.goalCost(), 120.0f, 1e-3);
}

TEST_F(Routes, WholeGoalAndStartRoadsEndTheRoute) {
    ASSERT_TRUE(net.loaded);
    // S on p01 20 m from p0, G on p23 20 m from p3: the route is p23, p12 and
    // p01 whole, from p3 to p0.
    auto path = route(towards(P0, P1, 20), towards(P3, P2, 20), 0, 0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->count, 3);
    EXPECT_NEAR(path->totalLength, 300.0f, 1e-3);
    expect_at(path->pointAt(0), 300, 0, 300);
    expect_at(path->pointAt(150), 150, 0, 300);
    expect_at(path->pointAt(300), 0, 0, 300);
}

TEST_F(Routes, StartDirectionIsTheRouteDirectionAtTheStart) {
    ASSERT_TRUE(net.loaded);
    // The route from p3 ends with a line from p0's centre to s.
    Vector3 s{-5, 0, 300};
    auto path = route(s, centre(P3), 1, 1);
    ASSERT_NE(path, nullptr);
    expect_at(path->pointAt(path->totalLength), s.x, s.y, s.z);
    Vector3 d = net.container.startDirection(s, centre(P3));
    expect_at(d, -1, 0, 0); // along increasing distance: away from the goal
}

TEST_F(Routes, NoRouteWhereTheGoalCannotBeReached) {
    ASSERT_TRUE(net.loaded);
    struct Row {
        const char* name;
        Crossing from;
        Crossing to;
    };
    // q0 - q1 is closed (flag index 3), the only road between them.
    const Row rows[] = {{"no road reaches it", P0, LONE},
                        {"another part of the network", S0, P3},
                        {"only a closed road", Q0, Q1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int on = 0; on <= 1; ++on) {
            EXPECT_EQ(route(centre(row.from), centre(row.to), on, on), nullptr);
            EXPECT_EQ(route(towards(row.from, row.to, 10), towards(row.to, row.from, 10), on, on),
                      nullptr);
        }
        Vector3 d = net.container.startDirection(centre(row.from), centre(row.to));
        EXPECT_EQ(d.x, 0.0f);
        EXPECT_EQ(d.y, 0.0f);
        EXPECT_EQ(d.z, 0.0f);
    }
}

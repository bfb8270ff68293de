/*
 * Checks the route planner's search in three ways: against a Boost A* search on stored random
 * networks, against Manhattan distances on a grid whose roads list no tracks, and on a grid where
 * a single road lists its tracks. The grids are written as network bytes and loaded through
 * CarContainer, so loading and setup run before a search does. Costs come from driving RouteSearch
 * directly, while the container's route() is asked separately whether it yields a path.
 */
#include "traffic/RouteSearch.h"

#include "traffic/CarContainer.h"

#include "tests/fixtures/boost_road_graph.h"
#include "tests/fixtures/road_network_bytes.h"
#include "tests/traffic/road_fixtures.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// The planner's search from crossing cs to crossing cg as a route request
// with both points on their crossings runs it; -1 without a way.
float search_cost(const CarContainer& c, TrafficCrossing* cs, TrafficCrossing* cg) {
    // The goal is the same crossing twice with zero amounts, and the start is seeded with 0, so
    // the resulting cost is that of the roads between the crossings alone.
    RouteSearch search(c, RouteGoal{cg, cg, 0.0f, 0.0f, false});
    search.seed(cs, 0.0f);
    search.resetCosts();
    // A negative run() means no way was found. The -1 keeps that apart from a way that exists but
    // costs infinity, which the last test relies on.
    return search.run() >= 0 ? search.goalCost() : -1.0f;
}

// A square grid of crossings 50 m apart whose roads each have a track in
// either direction at their ends' arms; a road lists its tracks only when
// listed(road) says so, so the unlisted ones have no track as far as their
// own list goes.
RoadNetworkBytes grid_network(int n, const std::function<bool(int)>& listed) {
    struct Road {
        int a;
        int b;
    };
    std::vector<Road> roads;
    // The order fixes the road numbers passed to listed: each crossing adds its road to i + 1
    // before its road to j + 1. Road 0 therefore joins crossings 0 and n, and road 1 joins
    // crossings 0 and 1.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i + 1 < n) {
                roads.push_back({i * n + j, (i + 1) * n + j});
            }
            if (j + 1 < n) {
                roads.push_back({i * n + j, i * n + j + 1});
            }
        }
    }
    // Integer division gives x and the remainder z: with n = 3, crossing 5 lies at (50, 0, 100).
    auto centre = [n](int c) { return Vector3{float(c / n) * 50, 0, float(c % n) * 50}; };
    std::uint32_t nc = std::uint32_t(n * n);
    std::uint32_t nr = std::uint32_t(roads.size());
    // References count from 1 through crossings, roads and tracks in the order they are written,
    // leaving 0 for none. With n = 3 the crossings are 1 to 9, the roads 10 to 21 and the tracks
    // 22 to 45.
    auto road_ref = [&](std::size_t r) { return std::uint32_t(nc + 1 + r); };
    auto track_ref = [&](std::size_t t) { return std::uint32_t(nc + nr + 1 + t); };
    RoadNetworkBytes f;
    f.header(1, nc, 0, nr, 2 * nr);
    for (int c = 0; c < int(nc); ++c) {
        std::vector<std::pair<std::uint32_t, std::uint8_t>> arms;
        for (std::size_t r = 0; r < roads.size(); ++r) {
            // Track 2r drives from a to b, track 2r + 1 back.
            if (roads[r].a == c) {
                // The byte is 0 where the track leaves this crossing and 1 where it arrives, so
                // the two ends of a road get opposite values.
                arms.push_back({track_ref(2 * r), 0});
                arms.push_back({track_ref(2 * r + 1), 1});
            } else if (roads[r].b == c) {
                arms.push_back({track_ref(2 * r), 1});
                arms.push_back({track_ref(2 * r + 1), 0});
            }
        }
        f.u32(std::uint32_t(arms.size()));
        for (const auto& arm : arms) {
            f.u32(arm.first);
            f.u8(arm.second);
        }
        f.u32(0);
        f.point(centre(c));
        f.u32(0);
    }
    for (std::size_t r = 0; r < roads.size(); ++r) {
        // Only the road's link to its first track is dropped. The crossings' arms and the tracks'
        // own road references stay, so an unlisted road still connects its crossings.
        f.u32(listed(int(r)) ? track_ref(2 * r) : 0);
        f.u32(std::uint32_t(roads[r].a + 1));
        f.u32(std::uint32_t(roads[r].b + 1));
        f.point(centre(roads[r].a));
        f.point(centre(roads[r].b));
        f.u32(0);
        f.path({centre(roads[r].b), centre(roads[r].a)});
    }
    for (std::size_t t = 0; t < 2 * roads.size(); ++t) {
        const Road& road = roads[t / 2];
        Vector3 from = centre(t % 2 == 0 ? road.a : road.b);
        Vector3 to = centre(t % 2 == 0 ? road.b : road.a);
        f.u32(road_ref(t / 2));
        // Track 2r links to 2r + 1, which ends the chain; the road's single reference thus reaches
        // both.
        f.u32(t % 2 == 0 ? track_ref(t + 1) : 0);
        f.u8(std::uint8_t(t % 2));
        f.point(from);
        f.point(to);
        f.u32(0);
        f.u32(0);
        // Path points are stored from the far end back to the start, as for the roads above.
        f.path({to, from});
        f.f32(std::fmin(from.x, to.x));
        f.f32(std::fmax(from.x, to.x));
        f.u32(std::uint32_t(t));
    }
    return f;
}

} // namespace

TEST(RouteSearch, GoalCostsAgreeWithBoostAStarOnRandomGrids) {
    const char* grids[] = {"random_1.bin", "random_2.bin", "random_3.bin", "random_4.bin",
                           "random_5.bin"};
    for (const char* name : grids) {
        SCOPED_TRACE(name);
        LoadedNetwork net(name);
        ASSERT_TRUE(net.loaded);
        const CarContainer& c = net.container;
        BoostRoadGraph peer(c);
        std::mt19937 pick(std::uint32_t(c.networkId));
        std::uniform_int_distribution<std::size_t> any(0, peer.crossings.size() - 1);
        int reached = 0;
        int unreached = 0;
        for (int k = 0; k < 200; ++k) {
            std::size_t s = any(pick);
            // Every twentieth pair, 10 of the 200, starts and ends on the same crossing.
            std::size_t g = k % 20 == 0 ? s : any(pick);
            SCOPED_TRACE(testing::Message() << "from " << s << " to " << g);
            double expected = peer.search(s, g);
            float ours = search_cost(c, peer.crossings[s], peer.crossings[g]);
            std::unique_ptr<TrafficPath> path(
                net.container.route(peer.crossings[s]->centre, peer.crossings[g]->centre, 1, 1));
            if (expected < 0) {
                EXPECT_EQ(ours, -1.0f);
                EXPECT_EQ(path, nullptr);
                ++unreached;
                continue;
            }
            // The tolerance is relative because the planner sums floats and the peer returns a
            // double: a cost of 2000 may differ by 0.02.
            EXPECT_NEAR(ours, expected, 1e-5 * expected);
            EXPECT_NE(path, nullptr);
            ++reached;
        }
        // Guards against a network where hardly any pair connects, which would leave the cost
        // comparison almost untested.
        EXPECT_GT(reached, 100);
        (void)unreached;
    }
}

TEST(RouteSearch, NetworkWithoutTracksStillPlansRoutes) {
    // With a limit of 0 every road costs (1 + 4) x 0.2 = 1.0 a metre.
    RoadNetworkBytes file = grid_network(4, [](int) { return false; });
    CarContainer c;
    ASSERT_EQ(c.loadNetwork(file.bytes.data(), int(file.bytes.size())), 1);
    c.setup(0.0f);
    EXPECT_EQ(c.roadWeightLimit, 0.0f);
    // The graph is a temporary that serves only to collect the crossings; the pointers are used
    // after it is gone.
    std::vector<TrafficCrossing*> all = BoostRoadGraph(c).crossings;
    for (std::size_t s = 0; s < all.size(); ++s) {
        for (std::size_t g = 0; g < all.size(); ++g) {
            // At 1.0 a metre the cheapest way is as long as the offsets along x and z together, at
            // most 150 + 150 = 300 between opposite corners.
            float manhattan = std::fabs(all[s]->centre.x - all[g]->centre.x) +
                              std::fabs(all[s]->centre.z - all[g]->centre.z);
            EXPECT_NEAR(search_cost(c, all[s], all[g]), manhattan, 1e-3) << s << " to " << g;
            std::unique_ptr<TrafficPath> path(c.route(all[s]->centre, all[g]->centre, 1, 1));
            EXPECT_NE(path, nullptr);
        }
    }
}

TEST(RouteSearch, RoadWithoutTracksUnderAPositiveLimitCostsInfinity) {
    // Only road 0 (crossing 0 to crossing 4) lists its two tracks: limit 4.
    RoadNetworkBytes file = grid_network(3, [](int road) { return road == 0; });
    CarContainer c;
    ASSERT_EQ(c.loadNetwork(file.bytes.data(), int(file.bytes.size())), 1);
    c.setup(0.0f);
    EXPECT_EQ(c.roadWeightLimit, 4.0f);
    std::vector<TrafficCrossing*> all = BoostRoadGraph(c).crossings;
    EXPECT_NEAR(search_cost(c, all[0], all[3]), 50.0f, 1e-3);
    for (std::size_t g = 0; g < all.size(); ++g) {
        float cost = search_cost(c, all[0], all[g]);
        // In a grid of 3, road 0 runs from crossing 0 to (0 + 1) * 3 + 0 = 3. Any other goal needs
        // at least one road without listed tracks, which makes the whole sum infinite.
        if (g == 0 || g == 3) {
            EXPECT_TRUE(std::isfinite(cost)) << g;
        } else {
            EXPECT_EQ(cost, std::numeric_limits<float>::infinity()) << g;
        }
        std::unique_ptr<TrafficPath> path(c.route(all[0]->centre, all[g]->centre, 1, 1));
        // An infinite cost still counts as a way, so a path is expected for every goal, including
        // the start itself.
        EXPECT_NE(path, nullptr) << g;
    }
}

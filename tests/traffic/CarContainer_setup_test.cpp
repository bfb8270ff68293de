/*
 * Loads road networks from a fixture file and from bytes built in the test, then checks what the
 * container derives from them: the spare value of the road segments, the road weight limit, the
 * bounded number of flag bytes and the closed state behind a signed flag index.
 */
#include "traffic/CarContainer.h"

#include "tests/fixtures/road_network_bytes.h"
#include "tests/traffic/road_fixtures.h"

#include <climits>
#include <gtest/gtest.h>

TEST(CarContainerSetup, RoadsCarryTwiceTheirTrackCountAndTheLimitIsTheLargest) {
    LoadedNetwork grid("grid3.bin");
    ASSERT_TRUE(grid.loaded);
    const CarContainer& c = grid.container;
    int ones = 0;
    for (int i = 0; i < c.roads.size(); ++i) {
        const TrafficRoad& road = *c.roads.at(i);
        float spare = float(2 * road.trackCount());
        ones += road.trackCount() == 1;
        for (int s = 0; s < road.path.count; ++s) {
            EXPECT_EQ(road.path.segments[s].spareValue, spare) << "road " << i;
        }
    }
    EXPECT_EQ(ones, 2); // the grid's roads of one track; the others have two
    // Two tracks give 2 * 2 = 4, the largest spare value in this grid.
    EXPECT_EQ(c.roadWeightLimit, 4.0f);
}

TEST(CarContainerSetup, FlagIndicesReadTheFlagBytes) {
    // The grid's largest road flag index is 3; a crossing path has 5.
    LoadedNetwork grid("grid3.bin");
    ASSERT_TRUE(grid.loaded);
    const CarContainer& c = grid.container;
    EXPECT_EQ(c.flagByteCount, 4);
    struct Row {
        int index;
        int closed;
    };
    // Positive indices read closed, negative ones and 0 open. 5, -5 and both int limits lie beyond
    // the 4 flag bytes and still follow their sign.
    const Row rows[] = {{3, 1}, {-3, 0}, {0, 0},       {1, 1},      {-1, 0},
                        {5, 1}, {-5, 0}, {INT_MAX, 1}, {INT_MIN, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(c.flagClosed(row.index), row.closed) << row.index;
    }
}

TEST(CarContainerSetup, HugeRoadFlagIndexKeepsTheFlagBytesBounded) {
    RoadNetworkBytes file = small_road_network();
    file.patchU32("road flag", INT_MAX);
    CarContainer c;
    ASSERT_EQ(c.loadNetwork(file.bytes.data(), int(file.bytes.size())), 1);
    c.setup(2.5f);
    EXPECT_EQ(c.clock, 2.5f);
    // INT_MAX + 1 bytes would overflow an int, so the count stops at kMaxFlagBytes.
    EXPECT_EQ(c.flagByteCount, CarContainer::kMaxFlagBytes);
    EXPECT_EQ(c.flagClosed(INT_MAX), 1);
    EXPECT_EQ(c.flagClosed(-INT_MAX), 0);
    EXPECT_EQ(c.flagClosed(CarContainer::kMaxFlagBytes - 1), 1);
    EXPECT_EQ(c.flagClosed(0), 0);
}

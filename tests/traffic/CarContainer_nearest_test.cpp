#include "traffic/CarContainer.h"

#include "tests/traffic/road_fixtures.h"

#include <gtest/gtest.h>

// The grid's crossings stand 60 m apart from (0, 0, 0) to (120, 0, 120); the
// light crossing g_1_1 in the middle, at (60, 0, 60).
TEST(CarContainerNearest, SmallestDifferenceFromTheDistanceCrossingsFirst) {
    LoadedNetwork grid("grid3.bin");
    ASSERT_TRUE(grid.loaded);
    const CarContainer& c = grid.container;
    struct Row {
        const char* name;
        Vector3 p;
        float distance;
        const TrafficCrossing* expected;
    };
    const Row rows[] = {
        {"on the light crossing", {60, 0, 60}, 0, c.lightCrossings.at(0)},
        {"near the light crossing", {50, 0, 45}, 0, c.lightCrossings.at(0)},
        {"near a corner", {-5, 3, 130}, 0, c.crossings.at(2)},
        // Four crossings lie 42.4 m away; the first in pool order wins, and
        // crossings come before the light crossing.
        {"tie", {30, 0, 30}, 0, c.crossings.at(0)},
        // 60 m from the middle: the four crossings beside it all fit exactly.
        {"at a distance", {60, 0, 60}, 60, c.crossings.at(1)},
        {"far out", {60, 0, 60}, 500, c.crossings.at(0)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(c.findNearestCrossing(row.p, row.distance), row.expected) << row.name;
    }
}

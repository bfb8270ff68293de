// The force table and its laws.
#include "traffic/PedestrianForces.h"

#include "traffic/PedestrianManager.h"

#include <gtest/gtest.h>

namespace {

TEST(PedestrianForces, TheManagersEntriesRankPedestriansAndWallsAndDoorwaysHaveNone) {
    PedestrianManager manager(0.0f);
    const PedestrianForce* walker = manager.forces().find(1, WALK_PEDESTRIAN);
    const PedestrianForce* wall = manager.forces().find(1, WALK_WALL);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(manager.forces().find(1, WALK_DOORWAY), nullptr);
    EXPECT_EQ(walker->flag, 0);
    EXPECT_EQ(wall->flag, 1);
    struct Row {
        const PedestrianForceLaw* law;
        float term;
        float strength;
    };
    const Row rows[] = {
        {&walker->ranking, 1.0f, 1.0f},
        {&wall->ranking, 1.0f, 2.0f},
        {&walker->steering, 1.0f, 1.0f},
        {&wall->steering, 0.5f, 7.0f},
        // Far away the law falls below 0: no force.
        {&wall->steering, 4.0f, 0.0f},
        {&wall->ranking, 16.0f, 0.0f},
        // Past the pole the denominator is negative: no force either.
        {&wall->ranking, 0.1f, 0.0f},
        // At the pole the strength is capped, not infinite.
        {&wall->ranking, 0.25f, PEDESTRIAN_FORCE_CAP},
        {&wall->steering, 0.25f, PEDESTRIAN_FORCE_CAP},
        {&wall->steering, 0.2500001f, PEDESTRIAN_FORCE_CAP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.term);
        EXPECT_NEAR(row.law->strength(row.term, 1.0f), row.strength, 1e-5f);
    }
}

TEST(PedestrianForces, PairsSharingABucketStayApartAndAddReplacesTheLaws) {
    PedestrianForces table;
    PedestrianForceLaw a = {1.0f, 0.0f, 1.0f};
    PedestrianForceLaw b = {2.0f, 0.0f, 1.0f};
    table.add(1, 1, 0, a, a);
    table.add(0, 2, 1, b, b);  // the same bucket: 2
    table.add(1, 17, 1, b, b); // bucket 2 as well
    EXPECT_EQ(table.find(1, 1)->ranking.k1, 1.0f);
    EXPECT_EQ(table.find(0, 2)->ranking.k1, 2.0f);
    EXPECT_EQ(table.find(1, 17)->flag, 1);
    EXPECT_EQ(table.find(2, 0), nullptr);
    table.add(1, 1, 1, b, a);
    EXPECT_EQ(table.find(1, 1)->flag, 1);
    EXPECT_EQ(table.find(1, 1)->ranking.k1, 2.0f);
    EXPECT_EQ(table.find(1, 1)->steering.k1, 1.0f);
}

} // namespace

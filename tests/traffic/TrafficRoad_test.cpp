/*
 * Checks that refreshing a road keeps the tracks on it active and leaves tracks of other roads
 * alone, and that detaching its object neither destroys that object nor switches the tracks off at
 * once.
 */
#include "traffic/TrafficRoad.h"

#include "tests/traffic/recording_object.h"
#include "tests/traffic/star_network.h"

#include <gtest/gtest.h>

namespace {

using TrafficRoadTest = StarTest;

TEST_F(TrafficRoadTest, RefreshKeepsTheRoadsTracksActiveAndDetachOnlyForgetsTheObject) {
    RecordingObject bound;
    StarNetwork n;
    n.arms = {{0, 1}, {0, 0}, {1, 1}};
    load(n);
    road(0)->object.assign(bound.handle);
    EXPECT_EQ(road(0)->kind(), TRAFFIC_KIND_ROAD);
    // Each refresh comes before the clock moves, so the tenth happens at 0.18 although the loop
    // ends at 0.2.
    for (int k = 1; k <= 10; ++k) {
        road(0)->refresh();
        at(float(k) * 0.02f);
    }
    EXPECT_EQ(track(0)->active, 1);
    EXPECT_EQ(track(1)->active, 1);
    EXPECT_EQ(track(2)->active, 0);
    road(0)->detachObject();
    EXPECT_EQ(road(0)->object.getResource(), nullptr);
    EXPECT_NE(bound.handle.getResource(), nullptr);
    // Still active until 0.5 s after the last refresh at 0.18 s.
    at(0.66f);
    EXPECT_EQ(track(0)->active, 1);
    at(0.7f);
    EXPECT_EQ(track(0)->active, 0);
    EXPECT_EQ(track(1)->active, 0);
    EXPECT_EQ(container.activeTracks, container.listEnd<TrafficTrack>());
}

} // namespace

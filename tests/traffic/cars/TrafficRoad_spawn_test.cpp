/*
 * Checks how a road puts a new car on its track: when it refuses, where the car may stand, and
 * what is left behind when there is no room. The spawn takes its place from the random generator,
 * so the placement tests seed it first.
 */
#include "tests/traffic/cars/car_network.h"

#include <cstdlib>

TEST(TrafficRoadSpawn, AClosedOrTracklessRoadMakesNoCar) {
    StarNetwork n = CarNetwork::twoArms();
    n.arms = {{0, 1}, {1, 0}, {1, 0}};
    n.arms[2].road = 2; // road 1 keeps track 1; road 2 has track 2
    n.roadFlags = {3};
    CarNetwork net(n);
    ASSERT_TRUE(net.loaded);
    int before = net.liveCars();
    EXPECT_EQ(net.road(0)->spawnCar(1.0f, 2.5f, 3.0f, 2.0f), nullptr);
    EXPECT_EQ(net.liveCars(), before);
    // The track itself still exists; the road merely no longer leads to it, and that is enough to
    // refuse.
    net.road(1)->firstTrack = nullptr;
    EXPECT_EQ(net.road(1)->spawnCar(1.0f, 2.5f, 3.0f, 2.0f), nullptr);
    EXPECT_NE(net.road(2)->spawnCar(1.0f, 2.5f, 3.0f, 2.0f), nullptr);
}

TEST(TrafficRoadSpawn, ASeededCarStandsInAFreePlaceOnTheTrack) {
    CarNetwork net;
    std::srand(11);
    TrafficCar* car = net.road(0)->spawnCar(1.0f, 2.5f, 3.0f, 2.0f);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->maximumSpeed, 5.0f);
    EXPECT_EQ(car->acceleration, 1.0f);
    EXPECT_EQ(car->speed, 0.0f);
    EXPECT_EQ(car->list, &net.track(0)->cars);
    EXPECT_EQ(car->current.element, net.track(0));
    // The whole body must fit on the 200 m track: at least the front extent of 1 from its end and
    // the rear extent of 3 from its start, so 1 to 197.
    EXPECT_GE(car->distance, 1.0f);
    EXPECT_LE(car->distance, 200.0f - 3.0f);
    EXPECT_EQ(net.track(0)->occupied, 6); // ceil(1 + 3 + 2): 46 placed it
    EXPECT_NE(car->identifier(), 0);
}

TEST(TrafficRoadSpawn, AFullTrackMakesNoCarAndLeavesThePoolAsItWas) {
    CarNetwork net;
    std::srand(5);
    int made = 0;
    // At 6 m a car, 200 m holds 33 at most, so 500 is only a guard against an endless loop.
    while (made < 500 && net.road(0)->spawnCar(1.0f, 2.5f, 3.0f, 2.0f) != nullptr) {
        ++made;
    }
    ASSERT_LT(made, 500);
    ASSERT_GT(made, 10);
    int before = net.liveCars();
    // Both counts are needed: liveCars shows a record taken and not given back, usedCount shows
    // the pool growing.
    int records = net.container.cars.usedCount();
    EXPECT_EQ(net.road(0)->spawnCar(1.0f, 2.5f, 3.0f, 2.0f), nullptr);
    EXPECT_EQ(net.liveCars(), before);
    EXPECT_EQ(net.container.cars.usedCount(), records);
    // The cars never overlap: each keeps its gap to the one ahead.
    for (TrafficCar* c = net.track(0)->cars.first; c->behind != nullptr; c = c->behind) {
        // Front of the car behind against the rear of the one ahead, from the end of the track
        // backwards.
        EXPECT_GE(c->behind->distance - c->behind->frontExtent, c->distance + c->rearExtent);
    }
}

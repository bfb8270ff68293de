#pragma once

#include "tests/traffic/road_fixtures.h"
#include "tests/traffic/star_network.h"
#include "traffic/CarContainer.h"

#include <gtest/gtest.h>

// A star network (star_network.h) loaded and set up at time 0, for the
// library's own cars: by default one incoming arm (track 0, road 0) and one
// outgoing (track 1, road 1), 200 m long, with the path 0 -> 1 across C.
struct CarNetwork {
    static StarNetwork twoArms() {
        StarNetwork n;
        n.arms = {{0, 1}, {1, 0}};
        n.paths = {{0, 1, 30}};
        n.trackLength = 200.0f;
        return n;
    }
    explicit CarNetwork(const StarNetwork& n = twoArms()) {
        bytes = star_network_bytes(n).bytes;
        loaded = container.loadNetwork(bytes.data(), int(bytes.size())) == 1;
        container.setup(0.0f);
    }
    TrafficTrack* track(int i) { return container.tracks.at(i); }
    TrafficRoad* road(int i) { return container.roads.at(i); }
    TrafficCrossing* centre() { return container.crossings.at(1); }
    // A standing car on track i at distance d, brought up to date at the clock.
    TrafficCar* carAt(int i, float d, float front = 1.0f, float rear = 3.0f, float gap = 2.0f) {
        TrafficCar* car = container.takeCar();
        car->frontExtent = front;
        car->axleDistance = 2.5f;
        car->rearExtent = rear;
        car->gap = gap;
        car->maximumSpeed = 20.0f;
        car->acceleration = 1.0f;
        car->current = track(i)->position();
        car->distance = d;
        TrafficCarArgument entering{car, -1};
        track(i)->message(TRAFFIC_MSG_ENTER_PLACED, &entering);
        return car;
    }
    int liveCars() { return container.cars.usedCount() - container.cars.freeCount(); }

    std::vector<std::uint8_t> bytes;
    CarContainer container;
    bool loaded = false;
};

#include "traffic/CarContainer.h"

#include "tests/traffic/recording_object.h"
#include "tests/traffic/star_network.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using CarContainerUpdate = StarTest;

TEST_F(CarContainerUpdate, DueEventsThenCrossingsThenLightCrossingsThenTracks) {
    // C is a plain crossing with a path; F, at the far ends of the roads, is a
    // light crossing without arms whose lamps change after 7 s. Roads 0 and 1
    // are refreshed, road 2 is not.
    StarNetwork n;
    n.farLight = true;
    n.arms = {{0, 1}, {1, 0}, {2, 1}};
    n.paths = {{0, 1, 30}};
    load(n);
    RecordingObject bound;
    far()->object.assign(bound.handle);
    // The idle track's car is 70 s from its stop point: only the events
    // the test schedules fall due.
    TrafficCar* onIdle = car(39.0f);
    onIdle->maximumSpeed = 1.0f;
    enter(2, onIdle);
    TrafficCar* onActive = carOn(0, 30.0f);

    std::vector<std::string> order;
    bool blockKeptAtEvent = false;
    bool blockResetAtLamps = false;
    car_standin.hook = [&](const CarCall& call) {
        if (call.car == onIdle && call.code == CAR_OP_ADVANCE) {
            order.push_back("event");
            blockKeptAtEvent = centre()->pathStates[0].blockValue == 777;
        }
        if (call.car == onActive && call.code == TRAFFIC_MSG_NO_NEXT) {
            order.push_back("track");
        }
    };
    bound.native->hook = [&](const ObjectEvent&) {
        order.push_back("light crossing");
        blockResetAtLamps = centre()->pathStates[0].blockValue != 777;
    };
    bool changed = false;
    for (int k = 1; k <= 400 && !changed; ++k) {
        float now = float(k) * 0.02f;
        road(0)->refresh();
        road(1)->refresh();
        order.clear();
        centre()->pathStates[0].blockValue = 777;
        container.scheduleEvent(0.0f, track(2));
        at(now);
        changed = !bound.events().empty();
    }
    ASSERT_TRUE(changed);
    EXPECT_EQ(order, (std::vector<std::string>{"event", "light crossing", "track"}));
    EXPECT_TRUE(blockKeptAtEvent);
    EXPECT_TRUE(blockResetAtLamps);
}

} // namespace

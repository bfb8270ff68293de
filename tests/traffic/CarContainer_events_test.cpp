#include "traffic/CarContainer.h"

#include "tests/traffic/star_network.h"

#include "traffic/traffic_statistics.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using CarContainerEvents = StarTest;

// Two incoming arms with a car each that nothing else moves: every event of
// a track brings its cars up to date, which the stand-in records.
StarNetwork two_incoming() {
    StarNetwork n;
    n.arms = {{0, 1}, {1, 1}};
    return n;
}

// The tracks whose events ran during the call, in order.
template <typename Call>
std::vector<TrafficTrack*> events_run(Call call) {
    car_standin.calls.clear();
    call();
    std::vector<TrafficTrack*> out;
    for (const CarCall& c : car_standin.calls) {
        if (c.code == CAR_OP_ADVANCE) {
            out.push_back(static_cast<TrafficTrack*>(c.car->current.element));
        }
    }
    return out;
}

TEST_F(CarContainerEvents, DueEventsRunEarliestFirstAndOnlyWhenStrictlyBeforeTheClock) {
    load(two_incoming());
    // Far from their stop points, so that an event only schedules another.
    carOn(0, 39.0f);
    carOn(1, 39.0f);
    container.eventCount = 0;
    track(0)->scheduledCount = 0;
    track(1)->scheduledCount = 0;
    const float delays[] = {3.0f, 1.0f, 2.0f, 1.5f, 5.0f, 0.5f};
    TrafficTrack* order[] = {track(0), track(1), track(0), track(0), track(1), track(1)};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(container.scheduleEvent(delays[i], order[i]), 0);
    }
    EXPECT_EQ(track(0)->scheduledCount, 3);
    EXPECT_EQ(track(1)->scheduledCount, 3);
    // Due at 0.5 and 1.0: the clock 1.0 runs only the first; the one due
    // exactly at it waits for the next step.
    EXPECT_EQ(events_run([&] { at(1.0f); }), (std::vector<TrafficTrack*>{track(1)}));
    EXPECT_EQ(events_run([&] { at(2.5f); }),
              (std::vector<TrafficTrack*>{track(1), track(0), track(0)}));
    EXPECT_EQ(events_run([&] { at(10.0f); }), (std::vector<TrafficTrack*>{track(0), track(1)}));
    // Each track's last event found no other pending and scheduled its
    // car's next one: (39 - 4) / 5 = 7 s from the time it ran.
    ASSERT_EQ(container.eventCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(container.events[i].due, 17.0f);
    }
    EXPECT_EQ(track(0)->scheduledCount, 1);
    EXPECT_EQ(track(1)->scheduledCount, 1);
}

TEST_F(CarContainerEvents, TheHeapKeepsItsOrderOverManyEvents) {
    load(two_incoming());
    std::vector<float> due;
    for (int i = 0; i < 3000; ++i) {
        float delay = float((i * 7919) % 1000) * 0.01f;
        container.scheduleEvent(delay, track(i % 2));
        due.push_back(delay);
    }
    EXPECT_GE(container.eventCapacity, 3000);
    std::sort(due.begin(), due.end());
    std::vector<float> popped;
    while (container.eventCount > 0) {
        popped.push_back(container.events[0].due);
        for (int i = 1; i < container.eventCount; ++i) {
            ASSERT_LE(container.events[(i - 1) / 2].due, container.events[i].due);
        }
        // Past every due time: the next update runs them all; one at a time
        // here by a clock just past the earliest.
        float earliest = container.events[0].due;
        int before = container.eventCount;
        at(std::nextafter(earliest, 100.0f));
        ASSERT_LT(container.eventCount, before);
        while (popped.size() < due.size() - container.eventCount) {
            popped.push_back(earliest);
        }
    }
    EXPECT_EQ(popped, due);
}

TEST_F(CarContainerEvents, ReloadingForgetsTheEventsAndActiveListsOfTheOldNetwork) {
    load(two_incoming());
    int active = traffic_active_tracks();
    road(0)->refresh();
    container.scheduleEvent(1.0f, track(1));
    ASSERT_EQ(traffic_active_tracks(), active + 1);
    load(two_incoming());
    EXPECT_EQ(container.eventCount, 0);
    EXPECT_EQ(container.activeTracks, container.listEnd<TrafficTrack>());
    EXPECT_EQ(container.activeCrossings, container.listEnd<TrafficCrossing>());
    EXPECT_EQ(traffic_active_tracks(), active);
    at(5.0f); // nothing of the old network is touched
    EXPECT_EQ(track(1)->scheduledCount, 0);
}

} // namespace

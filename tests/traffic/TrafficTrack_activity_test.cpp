#include "traffic/TrafficTrack.h"

#include "tests/traffic/star_network.h"

#include "traffic/traffic_statistics.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// An incoming arm 0 (road 0) and outgoing arms 1 and 2 (roads 1 and 2);
// paths from arm 0 to both, of which only the first may be taken early.
StarNetwork three_arms(float length = 40.0f) {
    StarNetwork n;
    n.arms = {{0, 1}, {1, 0}, {2, 0}};
    n.paths = {{0, 1, 30}, {0, 2, 20}};
    n.trackLength = length;
    return n;
}

using TrafficTrackActivity = StarTest;

bool listed(CarContainer& c, TrafficTrack* t) {
    for (TrafficTrack* at = c.activeTracks; at != c.listEnd<TrafficTrack>(); at = at->nextActive) {
        if (at == t) {
            return true;
        }
    }
    return false;
}

TEST_F(TrafficTrackActivity, SetupMeasuresCapacityAndOccupancyAndTimesTheFirstCar) {
    load(three_arms(40.7f));
    EXPECT_EQ(track(0)->capacity, 40);
    EXPECT_EQ(track(0)->activeSince, 0.0f);
    // Cars already on the track (linked without messages) are counted at setup.
    TrafficCar* first = car(20.0f);
    TrafficCar* silent = car(30.0f);
    car_standin.silent.insert(silent);
    track(0)->cars.append(first);
    track(0)->cars.append(silent);
    container.setup(2.0f);
    EXPECT_EQ(track(0)->occupied, 6 + 5);
    EXPECT_EQ(track(0)->activeSince, 2.0f);
    ASSERT_EQ(container.eventCount, 1);
    EXPECT_FLOAT_EQ(container.events[0].due, 2.0f + (20.0f - 4.0f) / 5.0f);
    EXPECT_EQ(track(0)->scheduledCount, 1);
    // A second setup finds the event pending.
    container.setup(3.0f);
    EXPECT_EQ(container.eventCount, 1);

    load(three_arms(0.9f));
    EXPECT_EQ(track(1)->capacity, 0);
    // A path longer than the count can hold.
    load(three_arms(1e19f));
    EXPECT_EQ(track(1)->capacity, INT_MAX);
    float occupancy = -1.0f;
    track(1)->message(TRAFFIC_MSG_OCCUPANCY, &occupancy);
    EXPECT_EQ(occupancy, 0.0f);
}

TEST_F(TrafficTrackActivity, ActivateSwitchesOnOnceAndTellsCrossingsAndCars) {
    load(three_arms());
    TrafficCar* a = carOn(0, 10.0f);
    TrafficCar* b = carOn(0, 30.0f);
    car_standin.calls.clear();
    int active = traffic_active_tracks();
    container.clock = 1.5f;
    track(0)->activate();
    EXPECT_EQ(track(0)->active, 1);
    EXPECT_EQ(track(0)->activeSince, 1.5f);
    EXPECT_EQ(traffic_active_tracks(), active + 1);
    EXPECT_EQ(centre()->activeCount, 1);
    EXPECT_EQ(far()->activeCount, 1);
    EXPECT_TRUE(listed(container, track(0)));
    EXPECT_EQ(car_standin.codes(a), (std::vector<int>{36, CAR_OP_REFRESH}));
    EXPECT_EQ(car_standin.codes(b), (std::vector<int>{36, CAR_OP_REFRESH}));
    car_standin.calls.clear();
    container.clock = 1.75f;
    track(0)->activate();
    EXPECT_EQ(track(0)->activeSince, 1.75f);
    EXPECT_EQ(traffic_active_tracks(), active + 1);
    EXPECT_EQ(centre()->activeCount, 1);
    EXPECT_TRUE(car_standin.calls.empty());
}

TEST_F(TrafficTrackActivity, ATrackNotActivatedFor05SecondsSwitchesOff) {
    load(three_arms());
    TrafficCar* a = carOn(0, 32.0f); // too far for a path while listed
    TrafficCar* b = carOn(0, 35.0f);
    int active = traffic_active_tracks();
    track(0)->activate();
    container.eventCount = 0;
    track(0)->scheduledCount = 0;
    at(0.5f);
    EXPECT_EQ(track(0)->active, 1);
    car_standin.calls.clear();
    at(0.52f);
    EXPECT_EQ(track(0)->active, 0);
    EXPECT_FALSE(listed(container, track(0)));
    EXPECT_EQ(track(0)->nextActive, nullptr);
    EXPECT_EQ(traffic_active_tracks(), active);
    EXPECT_EQ(centre()->activeCount, -1);
    EXPECT_EQ(far()->activeCount, -1);
    EXPECT_EQ(car_standin.codes(a), (std::vector<int>{38, CAR_OP_REFRESH}));
    EXPECT_EQ(car_standin.codes(b), (std::vector<int>{38, CAR_OP_REFRESH}));
    // The first car needs an event to go on.
    ASSERT_EQ(container.eventCount, 1);
    EXPECT_FLOAT_EQ(container.events[0].due, 0.52f + (32.0f - 4.0f) / 5.0f);
}

TEST_F(TrafficTrackActivity, AListedTrackAsksForAPathForEveryCarWithoutOne) {
    load(three_arms());
    TrafficCar* near = carOn(0, 5.0f);     // 0.2 s from its stop point
    TrafficCar* silent = carOn(0, 12.0f);  // reports no time
    TrafficCar* given = carOn(0, 20.0f);   // has its next element already
    TrafficCar* far = carOn(0, 30.0f);     // 5.2 s: still asks
    TrafficCar* farther = carOn(0, 31.0f); // 5.4 s: refused
    car_standin.silent.insert(silent);
    TrafficPathPosition somewhere = track(2)->position();
    given->next = somewhere;
    track(0)->activate();
    car_standin.calls.clear();
    at(0.02f);
    for (TrafficCar* granted : {near, far}) {
        ASSERT_EQ(car_standin.count(granted, 51), 1);
        EXPECT_EQ(granted->next.element, centre());
        EXPECT_EQ(car_standin.count(granted, 36), 1);
    }
    for (TrafficCar* other : {silent, given, farther}) {
        EXPECT_EQ(car_standin.count(other, 51), 0);
    }
    EXPECT_EQ(given->next.element, track(2));
}

TEST_F(TrafficTrackActivity, TrackEvents) {
    struct Row {
        const char* name;
        bool active;
        float firstAt;   // the first car's distance; < 0: none
        int paths;       // the crossing's paths (0 refuses every request)
        int eventsAfter; // events pending after the due one ran
        float nextDue;   // the earliest of them
        bool advanced;   // the cars were brought up to date
        bool moved;      // the first car left for another track
    };
    const Row rows[] = {
        {"active track", true, 20.0f, 2, 0, 0.0f, false, false},
        {"time to go", false, 20.0f, 2, 1, 1.0f + 3.2f, true, false},
        {"at the stop, refused", false, 4.0f, 0, 1, 1.0f + 1.0f, true, false},
        // The car behind, now first, needs an event of its own.
        {"at the stop, moved on", false, 4.0f, 2, 1, 1.0f + 6.2f, true, true},
        {"no car", false, -1.0f, 2, 0, 0.0f, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StarNetwork n = three_arms();
        n.paths.resize(row.paths);
        load(n);
        TrafficCar* first = row.firstAt >= 0.0f ? carOn(0, row.firstAt) : nullptr;
        TrafficCar* second = row.firstAt >= 0.0f ? carOn(0, 35.0f) : nullptr;
        if (row.active) {
            track(0)->activate();
        }
        // Only the event under test is pending.
        container.eventCount = 0;
        track(0)->scheduledCount = 0;
        container.scheduleEvent(0.5f, track(0));
        if (row.active) {
            container.clock = 1.0f;
            track(0)->activate(); // not timed out at 1.0
        }
        car_standin.calls.clear();
        at(1.0f);
        std::vector<float> due;
        for (int i = 0; i < container.eventCount; ++i) {
            if (container.events[i].track == track(0)) {
                due.push_back(container.events[i].due);
            }
        }
        ASSERT_EQ(int(due.size()), row.eventsAfter);
        EXPECT_EQ(track(0)->scheduledCount, row.eventsAfter);
        if (row.eventsAfter > 0) {
            EXPECT_FLOAT_EQ(due[0], row.nextDue);
        }
        if (first != nullptr) {
            EXPECT_EQ(car_standin.count(first, CAR_OP_ADVANCE), row.advanced ? 1 : 0);
            EXPECT_EQ(car_standin.count(second, CAR_OP_ADVANCE), row.advanced ? 1 : 0);
            EXPECT_EQ(first->list != &track(0)->cars, row.moved);
        }
    }
}

TEST_F(TrafficTrackActivity, TheScheduledCountStaysAtZero) {
    load(three_arms());
    track(0)->runEvent();
    EXPECT_EQ(track(0)->scheduledCount, 0);
}

} // namespace

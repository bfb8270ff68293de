/*
 * Drives a track through its messages and checks what it does to its list of cars, its occupied
 * length and the container's events. Cars are put on the track by the fixture, and the recorded
 * calls show which codes each car got and in what order. An idle track times its first car with an
 * event, so several tests clear the events and the track's scheduled count together before the
 * step they measure.
 */
#include "traffic/TrafficTrack.h"

#include "tests/traffic/star_network.h"

#include "traffic/traffic_messages.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One incoming arm (track 0) and one outgoing arm (track 1) on two roads.
StarNetwork two_arms(float length = 40.0f) {
    StarNetwork n;
    n.arms = {{0, 1}, {1, 0}};
    n.paths = {{0, 1, 30}};
    n.trackLength = length;
    return n;
}

using TrafficTrackMessages = StarTest;

// Also checks the links while walking: each car names this list as its own, and the car behind
// points back to it, or the list's last does at the end. A broken insertion thus fails even when
// the distances look right.
std::vector<float> distances_in_order(TrafficTrack* t) {
    std::vector<float> out;
    for (TrafficCar* c = t->cars.first; c != nullptr; c = c->behind) {
        EXPECT_EQ(c->list, &t->cars);
        EXPECT_EQ(c->behind != nullptr ? c->behind->ahead : t->cars.last, c);
        out.push_back(c->distance);
    }
    return out;
}

TEST_F(TrafficTrackMessages, PlacedEntriesLinkAheadOfTheFirstCarFurtherOnAndPlainOnesAppend) {
    struct Row {
        int code;
        float distance;
        std::vector<float> order;
        int reLed; // index (in order) of the car that now follows the newcomer; -1 none
    };
    const Row rows[] = {
        {TRAFFIC_MSG_ENTER_PLACED, 5.0f, {5, 10, 20, 30}, 1},
        {TRAFFIC_MSG_ENTER_PLACED, 25.0f, {10, 20, 25, 30}, 3},
        {TRAFFIC_MSG_ENTER_PLACED, 35.0f, {10, 20, 30, 35}, -1},
        {TRAFFIC_MSG_ENTER_PLACED, 20.0f, {10, 20, 20, 30}, 3},
        {TRAFFIC_MSG_ENTER, 5.0f, {10, 20, 30, 5}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.distance);
        load(two_arms());
        for (float d : {10.0f, 20.0f, 30.0f}) {
            carOn(0, d);
        }
        car_standin.calls.clear();
        TrafficCar* newcomer = carOn(0, row.distance, row.code);
        EXPECT_EQ(distances_in_order(track(0)), row.order);
        int index = 0;
        for (TrafficCar* c = track(0)->cars.first; c != nullptr; c = c->behind, ++index) {
            if (c == newcomer) {
                continue;
            }
            // Only the car directly behind the newcomer gets calls, as its leader is the only one
            // that changed.
            if (index == row.reLed) {
                EXPECT_EQ(car_standin.codes(c), (std::vector<int>{44, 50}));
                EXPECT_EQ(c->leader, newcomer);
            } else {
                EXPECT_TRUE(car_standin.codes(c).empty());
            }
        }
    }
}

TEST_F(TrafficTrackMessages, EnteringCarsGoOrStopByTheTracksActivity) {
    struct Row {
        bool active;
        bool first;
        std::vector<int> codes;
        bool event; // an event at the car's time to its stop point
    };
    const Row rows[] = {
        {true, true, {36, CAR_OP_REFRESH}, false},
        {true, false, {36, 44, 50, CAR_OP_REFRESH}, false},
        {false, true, {37, 44, CAR_OP_REFRESH}, true},
        {false, false, {37, 50, CAR_OP_REFRESH}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.active << row.first);
        load(two_arms());
        if (row.active) {
            track(0)->activate();
        }
        TrafficCar* front = row.first ? nullptr : carOn(0, 10.0f);
        // On an idle track the front car has already scheduled an event. Both counters go back to
        // zero together, since a leftover count would make the track believe an event is still
        // pending.
        track(0)->scheduledCount = 0;
        container.eventCount = 0;
        car_standin.calls.clear();
        int occupied = track(0)->occupied;
        TrafficCar* entering = carOn(0, 28.0f);
        EXPECT_EQ(car_standin.codes(entering), row.codes);
        if (!row.first) {
            EXPECT_EQ(entering->leader, front);
        }
        // A car that answers the length query adds 6, whichever of the four cases applies.
        EXPECT_EQ(track(0)->occupied, occupied + 6);
        ASSERT_EQ(container.eventCount, row.event ? 1 : 0);
        if (row.event) {
            // The car at 28 has 24 to go at speed 5, so the event falls due at 4.8 with the clock
            // at 0.
            EXPECT_FLOAT_EQ(container.events[0].due, (28.0f - 1.0f - 3.0f) / 5.0f);
            EXPECT_EQ(container.events[0].track, track(0));
        }
    }
}

TEST_F(TrafficTrackMessages, AnIdleFirstCarSchedulesNoSecondEventAndSilentCarsWeighFive) {
    load(two_arms());
    // The pending event belongs to the same track, so the entering first car must not add another.
    container.scheduleEvent(3.0f, track(0));
    TrafficCar* silent = car(28.0f);
    car_standin.silent.insert(silent);
    enter(0, silent);
    EXPECT_EQ(container.eventCount, 1);
    EXPECT_EQ(track(0)->occupied, 5);
}

TEST_F(TrafficTrackMessages, FollowLastLeadsByTheLastEnteredElseTheLastCar) {
    load(two_arms());
    TrafficCar* onTrack = carOn(0, 10.0f);
    TrafficCar* a = car();
    TrafficCar* b = car();
    TrafficCarArgument first{a, -1};
    TrafficCarArgument second{b, -1};
    // Neither a nor b is linked into the track's list, so b can find a only through lastEntered.
    // The list's last car serves only while nothing is noted there.
    track(0)->message(TRAFFIC_MSG_FOLLOW_LAST, &first);
    EXPECT_EQ(a->leader, onTrack);
    EXPECT_EQ(track(0)->lastEntered, a);
    track(0)->message(TRAFFIC_MSG_FOLLOW_LAST, &second);
    EXPECT_EQ(b->leader, a);
    EXPECT_EQ(track(0)->lastEntered, b);
    // On an empty track the first gets no leader.
    TrafficCar* alone = car();
    TrafficCarArgument third{alone, -1};
    track(1)->message(TRAFFIC_MSG_FOLLOW_LAST, &third);
    EXPECT_EQ(alone->leader, nullptr);
    EXPECT_EQ(car_standin.count(alone, 50), 0);
}

TEST_F(TrafficTrackMessages, LeavingLowersTheOccupiedLengthNotBelowZeroAndTimesTheNewFirstCar) {
    load(two_arms());
    TrafficCar* a = carOn(0, 10.0f);
    TrafficCar* b = carOn(0, 30.0f);
    ASSERT_EQ(track(0)->occupied, 12);
    // a's own event is pending: b gets none until it has passed.
    ASSERT_EQ(container.eventCount, 1);
    // The message only does the accounting and the timing; taking the car off the list comes
    // first, so that the track already sees b as its first car.
    track(0)->cars.remove(a);
    TrafficCarArgument left{a, -1};
    EXPECT_EQ(track(0)->message(TRAFFIC_MSG_LEFT, &left), 1);
    EXPECT_EQ(track(0)->occupied, 6);
    EXPECT_EQ(container.eventCount, 1);
    // Stands for a's event having passed, which frees the track to schedule one for b.
    track(0)->scheduledCount = 0;
    container.eventCount = 0;
    TrafficCar* silent = car();
    car_standin.silent.insert(silent);
    TrafficCarArgument gone{silent, -1};
    track(0)->message(TRAFFIC_MSG_LEFT, &gone);
    EXPECT_EQ(track(0)->occupied, 1);
    ASSERT_EQ(container.eventCount, 1);
    EXPECT_FLOAT_EQ(container.events[0].due, (30.0f - 4.0f) / 5.0f);
    // The occupied length goes 12, 6, 1: the silent car takes off 5. Another 6 would give -5, and
    // the track holds it at 0.
    track(0)->message(TRAFFIC_MSG_LEFT, &left);
    EXPECT_EQ(track(0)->occupied, 0);
    (void)b;
}

TEST_F(TrafficTrackMessages, RoomFreeLengthAndOccupancy) {
    struct Row {
        float length;     // of the track
        float lastAt;     // distance of its last car; < 0: no car
        int occupied;     // set after the car entered
        float asked;      // room test
        int room;         // 52
        float freeLength; // 53
        float occupancy;  // 54
    };
    // Room looks only at the gap behind the last car, while free length and occupancy use the
    // whole-number capacity and the occupied length. The fourth row shows them disagreeing: 27.5
    // lies behind the last car, so there is room, although the free length is 40 - 50. An empty
    // track has room even for 100 on a length of 40, and exactly 7 fits in a gap of 7.
    const Row rows[] = {
        {40.0f, -1.0f, 0, 100.0f, 1, 40.0f, 0.0f},
        {40.0f, 30.0f, 6, 7.0f, 1, 34.0f, 0.15f}, // 40 - (30 + 3) = 7
        {40.0f, 30.0f, 6, 7.5f, 0, 34.0f, 0.15f},
        {40.5f, 10.0f, 50, 1.0f, 1, -10.0f, 1.25f}, // capacity floor(40.5) = 40
        {0.5f, -1.0f, 0, 0.0f, 1, 0.0f, 0.0f},      // capacity 0 and empty: 0
        {0.5f, 0.2f, 6, 0.0f, 0, -6.0f, 1.0f},      // capacity 0, occupied: 1
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.length << " " << row.lastAt);
        load(two_arms(row.length));
        if (row.lastAt >= 0.0f) {
            carOn(0, row.lastAt);
            // Overwrites what the entry added, so occupancy can be set apart from the car's
            // position.
            track(0)->occupied = row.occupied;
        }
        float asked = row.asked;
        EXPECT_EQ(track(0)->message(TRAFFIC_MSG_ROOM, &asked), row.room);
        float free = -99.0f;
        EXPECT_EQ(track(0)->message(TRAFFIC_MSG_FREE_LENGTH, &free), 1);
        EXPECT_EQ(free, row.freeLength);
        float occupancy = -99.0f;
        EXPECT_EQ(track(0)->message(TRAFFIC_MSG_OCCUPANCY, &occupancy), 1);
        EXPECT_FLOAT_EQ(occupancy, row.occupancy);
    }
}

TEST_F(TrafficTrackMessages, TheRoomTestIgnoresALastCarOfUnknownDistance) {
    load(two_arms());
    // At 39 this car would leave no gap at all, so the answer 1 can only come from skipping it.
    TrafficCar* c = carOn(0, 39.0f);
    c->current = TrafficPathPosition(); // it no longer relates to the track
    float asked = 30.0f;
    EXPECT_EQ(track(0)->message(TRAFFIC_MSG_ROOM, &asked), 1);
}

} // namespace

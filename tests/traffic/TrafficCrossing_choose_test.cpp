#include "traffic/TrafficCrossing.h"

#include "tests/traffic/star_network.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using TrafficCrossingChoose = StarTest;

// An incoming arm 0 and outgoing arms 1 to 3, each on its own road, with a
// path from arm 0 to each; the arms' tracks are 40 m long.
StarNetwork four_arms(std::vector<int> priorities, std::vector<int> flags = {0, 0, 0}) {
    StarNetwork n;
    n.arms = {{0, 1}, {1, 0}, {2, 0}, {3, 0}};
    for (int i = 0; i < 3; ++i) {
        n.paths.push_back({0, i + 1, priorities[i], flags[i]});
    }
    return n;
}

// The car's path request at arm 0 of the centre crossing.
int request(TrafficCrossing* c, TrafficCar* car, float time) {
    TrafficPathRequest r{car, time, 0};
    return c->message(TRAFFIC_MSG_PATH_REQUEST, &r);
}

// The index of the path the car was given, -1 for none.
int given_path(TrafficCrossing* c, TrafficCar* car) {
    return car->next.element == c ? car->next.index : -1;
}

TEST_F(TrafficCrossingChoose, BusyRequestsByTimeAndPriority) {
    struct Row {
        float time;
        std::vector<int> blocked; // block values set before the request
        int answer;
        int path;
    };
    // Priorities 30, 20, 20: the threshold is 30.
    const Row rows[] = {
        {5.3f, {0, 0, 0}, 0, -1},
        {5.2f, {0, 0, 0}, 1, 0},
        {0.1f, {30, 0, 0}, 0, -1},  // only path 0 may be taken this early
        {0.09f, {30, 40, 0}, 1, 2}, // at the stop every priority may
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        load(four_arms({30, 20, 20}));
        TrafficCrossing* c = centre();
        c->activeCount = 1;
        for (int i = 0; i < 3; ++i) {
            c->pathStates[i].blockValue = row.blocked[i];
        }
        TrafficCar* car = carOn(0, 10.0f);
        car_standin.calls.clear();
        EXPECT_EQ(request(c, car, row.time), row.answer);
        EXPECT_EQ(given_path(c, car), row.path);
        if (row.path >= 0) {
            EXPECT_EQ(car->next.segment, &c->paths[row.path].segment);
            EXPECT_EQ(car_standin.codes(car), (std::vector<int>{51, 36}));
            EXPECT_EQ(c->pathStates[row.path].claimCounter, 5);
        }
    }
}

TEST_F(TrafficCrossingChoose, ATargetTrackWithoutRoomForHalfTheCarBlocksItsPath) {
    load(four_arms({30, 30, 30}));
    TrafficCrossing* c = centre();
    c->activeCount = 1;
    track(1)->occupied = 38; // free 2: not above the half length 2
    track(2)->occupied = 37; // free 3
    track(3)->occupied = 38;
    TrafficCar* car = carOn(0, 4.0f);
    EXPECT_EQ(request(c, car, 0.0f), 1);
    EXPECT_EQ(given_path(c, car), 1);
    EXPECT_EQ(c->pathStates[0].blockValue, CROSSING_BLOCK_NO_ROOM);
    EXPECT_EQ(c->pathStates[2].blockValue, CROSSING_BLOCK_NO_ROOM);
}

TEST_F(TrafficCrossingChoose, TheDrawFallsAmongTheBestScoredCandidates) {
    // Score: room for the whole car on the target track (52), plus the target
    // track's activity matching the car's preference (behaviour 1: active).
    struct Row {
        const char* name;
        int behaviour;
        std::vector<bool> active;  // tracks 1 to 3
        std::vector<bool> crowded; // a car near the entry leaves no room
        std::set<int> choices;
    };
    const Row rows[] = {
        {"one of score 2", 1, {true, false, true}, {false, false, true}, {0}},
        {"two of score 2", 0, {false, false, true}, {false, false, false}, {0, 1}},
        {"score 1 over 0", 1, {false, false, false}, {true, false, true}, {1}},
        {"all alike", 1, {true, true, true}, {false, false, false}, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::set<int> seen;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            load(four_arms({30, 30, 30}));
            TrafficCrossing* c = centre();
            for (int t = 0; t < 3; ++t) {
                if (row.active[t]) {
                    track(t + 1)->activate();
                }
                if (row.crowded[t]) {
                    carOn(t + 1, 38.0f);
                }
            }
            c->activeCount = 1;
            TrafficCar* car = carOn(0, 4.0f);
            car->behaviour = row.behaviour;
            std::srand(seed);
            ASSERT_EQ(request(c, car, 0.0f), 1);
            seen.insert(given_path(c, car));
        }
        EXPECT_EQ(seen, row.choices);
    }
}

TEST_F(TrafficCrossingChoose, WithoutACandidateTheCouldBePathsAreClaimedToMakeOthersYield) {
    load(four_arms({30, 30, 20}));
    TrafficCrossing* c = centre();
    c->activeCount = 1;
    c->pathStates[0].blockValue = 24; // 24 + 5 < 30: claimed
    c->pathStates[1].blockValue = 25; // 25 + 5 is not below 30
    c->pathStates[2].blockValue = 14; // below the threshold of an early request
    TrafficCar* car = carOn(0, 10.0f);
    EXPECT_EQ(request(c, car, 1.0f), 0);
    EXPECT_EQ(c->pathStates[0].claimCounter, 5);
    EXPECT_EQ(c->pathStates[1].claimCounter, 0);
    EXPECT_EQ(c->pathStates[2].claimCounter, 0);
    EXPECT_EQ(request(c, car, 0.05f), 0);
    EXPECT_EQ(c->pathStates[0].claimCounter, 10);
    EXPECT_EQ(c->pathStates[2].claimCounter, 5);
}

TEST_F(TrafficCrossingChoose, CoolingAndIdleCrossingsMoveTheCarStraightOn) {
    struct Row {
        const char* name;
        int count;
        std::vector<int> blocked;
        std::vector<int> flags;
        std::vector<int> occupied; // tracks 1 to 3
        std::vector<bool> crowded; // too little room for twice the half length
        std::set<int> targets;     // tracks the car may land on; empty: refused
    };
    const Row rows[] = {
        {"cooling: open, free and roomy",
         -1,
         {0, 1002, 0},
         {0, 0, 5},
         {0, 0, 0},
         {false, false, false},
         {1}},
        {"cooling: two alike", -1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {false, true, false}, {1, 3}},
        {"cooling: nothing fits", -1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {true, true, true}, {}},
        {"idle: the least occupied",
         0,
         {1003, 1003, 1003},
         {0, 0, 0},
         {20, 10, 30},
         {false, false, false},
         {2}},
        {"idle: the first on ties",
         0,
         {0, 0, 0},
         {0, 0, 0},
         {20, 10, 10},
         {false, false, false},
         {2}},
        {"idle: closed and crowded skipped",
         0,
         {0, 0, 0},
         {0, 3, 0},
         {0, 0, 30},
         {true, false, false},
         {3}},
        {"idle: nothing fits", 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {true, true, true}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::set<int> seen;
        for (unsigned seed = 1; seed <= 30; ++seed) {
            load(four_arms({30, 30, 30}, row.flags));
            TrafficCrossing* c = centre();
            c->activeCount = row.count;
            for (int t = 0; t < 3; ++t) {
                c->pathStates[t].blockValue = row.blocked[t];
                if (row.crowded[t]) {
                    carOn(t + 1, 37.5f); // 40 - (37.5 + 3) < 4
                }
                track(t + 1)->occupied = row.occupied[t];
            }
            TrafficCar* car = carOn(0, 4.0f);
            std::srand(seed);
            int answer = request(c, car, 0.0f);
            EXPECT_EQ(answer, row.targets.empty() ? 0 : 1);
            for (int t = 1; t <= 3; ++t) {
                if (car->list == &track(t)->cars) {
                    seen.insert(t);
                }
            }
        }
        EXPECT_EQ(seen, row.targets);
    }
}

TEST_F(TrafficCrossingChoose, MovingACarStraightOnLeavesItsTrackAndEntersTheTarget) {
    struct Row {
        float length; // of the target track
        float distance;
    };
    // 40 - rear extent 3, and a 2 m track where that is below the front extent 1.
    const Row rows[] = {{40.0f, 37.0f}, {2.0f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        StarNetwork n = four_arms({30, 30, 30});
        n.trackLength = row.length;
        load(n);
        // Cooling, with only the path to track 1 free.
        TrafficCrossing* c = centre();
        c->activeCount = -1;
        c->pathStates[1].blockValue = CROSSING_BLOCK_COOLING;
        c->pathStates[2].blockValue = CROSSING_BLOCK_COOLING;
        TrafficCar* car = carOn(0, 1.5f);
        TrafficCar* behind = carOn(0, 1.8f);
        TrafficCar* ahead = row.length > 10.0f ? carOn(1, 0.5f) : nullptr;
        car->previous = track(3)->position();
        car_standin.calls.clear();
        int occupied = track(0)->occupied;
        ASSERT_EQ(request(c, car, 0.0f), 1);
        EXPECT_EQ(car_standin.codes(behind), (std::vector<int>{44}));
        EXPECT_EQ(track(0)->cars.first, behind);
        EXPECT_EQ(track(0)->occupied, occupied - 6);
        EXPECT_EQ(car->current.element, track(1));
        EXPECT_EQ(car->current.trackPath, &track(1)->path);
        EXPECT_EQ(car->current.index, -1);
        EXPECT_EQ(car->previous.element, nullptr);
        EXPECT_FLOAT_EQ(car->distance, row.distance);
        // 48, then 47: it follows the last car there and is appended.
        EXPECT_EQ(car->leader, ahead);
        EXPECT_EQ(track(1)->lastEntered, car);
        EXPECT_EQ(track(1)->cars.last, car);
        EXPECT_EQ(car->list, &track(1)->cars);
    }
}

} // namespace

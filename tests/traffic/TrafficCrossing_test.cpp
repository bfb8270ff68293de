/*
 * Builds small star networks around one crossing and checks what the crossing derives at load and
 * how it answers traffic messages. Each table row loads a fresh network, so no count, claim or
 * halt carries over to the next row. The sign of activeCount ties several cases together: go and
 * stop messages move it, and a path request reads it to choose between a way through the crossing
 * and a direct move to the target track. The tests write such fields directly to reach a state,
 * then send messages and read the fields back.
 */
#include "traffic/TrafficCrossing.h"

#include "tests/traffic/recording_object.h"
#include "tests/traffic/star_network.h"

#include "traffic/traffic_messages.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using TrafficCrossingTest = StarTest;

bool listed(CarContainer& c, TrafficCrossing* x) {
    // The list ends at the container's end marker, not at null: a null nextActive marks a crossing
    // that is in no list.
    for (TrafficCrossing* at = c.activeCrossings; at != c.listEnd<TrafficCrossing>();
         at = at->nextActive) {
        if (at == x) {
            return true;
        }
    }
    return false;
}

// An incoming arm 0 and outgoing arms 1 and 2 on three roads.
StarNetwork three_arms(std::vector<StarPath> paths) {
    StarNetwork n;
    n.arms = {{0, 1}, {1, 0}, {2, 0}};
    n.paths = paths;
    return n;
}

TEST_F(TrafficCrossingTest, SetupTakesTheRadiusFromTheArmEndsAtTheCrossing) {
    // Incoming arms lie at their tracks' stop points, outgoing ones at their
    // entry points: both 6 m from the centre, the other ends 46 m.
    load(three_arms({{0, 1, 30}}));
    EXPECT_FLOAT_EQ(centre()->radius, 6.0f);
    EXPECT_EQ(far()->radius, 0.0f);
}

TEST_F(TrafficCrossingTest, ThePriorityThresholdIsTheTopBandOrTheBandAboveWhenThereIsOne) {
    struct Row {
        std::vector<int> priorities;
        bool light;
        int threshold;
    };
    // Priorities fall into bands of ten. With several bands the threshold is the start of the
    // highest, so 12, 25 and 31 give 30; with a single band it is the start of the next one, so 21
    // and 25 also give 30, and 30 alone gives 40. A light crossing gets 0 whatever its paths.
    const Row rows[] = {
        {{12, 25, 31}, false, 30}, {{21, 25}, false, 30},   {{30}, false, 40},
        {{9, 10}, false, 10},      {{12, 25, 31}, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.priorities.size() << " paths, light " << row.light);
        StarNetwork n = three_arms({});
        n.light = row.light;
        for (int p : row.priorities) {
            n.paths.push_back({0, 1, p});
        }
        load(n);
        EXPECT_EQ(centre()->priorityThreshold, row.threshold);
        for (int i = 0; i < centre()->pathCount; ++i) {
            EXPECT_EQ(centre()->pathStates[i].claimCounter, 0);
            EXPECT_EQ(centre()->pathStates[i].blockValue, 0);
        }
    }
}

TEST_F(TrafficCrossingTest, TheActiveCountUnderTracksGoingActiveAndIdle) {
    struct Row {
        int before;
        int code;
        int after;
        bool enlisted; // put in the active list by this message
    };
    // Go adds one to a count of zero or more but lifts any negative count straight to 1. Stop
    // subtracts one but skips zero, so 1 becomes -1: the crossing then cools down and still
    // answers as active. Only a start from 0 enlists it.
    const Row rows[] = {
        {0, TRAFFIC_MSG_GO, 1, true},
        {2, TRAFFIC_MSG_GO, 3, false},
        {-1, TRAFFIC_MSG_GO, 1, false},
        {-3, TRAFFIC_MSG_GO, 1, false},
        {3, TRAFFIC_MSG_STOP, 2, false},
        {1, TRAFFIC_MSG_STOP, -1, false},
        {1, TRAFFIC_MSG_STOP_UNLESS_NEXT, -1, false},
        {2, TRAFFIC_MSG_STOP_UNLESS_NEXT, 1, false},
        {-1, TRAFFIC_MSG_STOP, -2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.before << " " << row.code);
        load(three_arms({}));
        // Setting the count directly leaves the crossing unlisted, so being listed afterwards can
        // only come from the message.
        centre()->activeCount = row.before;
        EXPECT_EQ(centre()->message(row.code, nullptr), 1);
        EXPECT_EQ(centre()->activeCount, row.after);
        EXPECT_EQ(listed(container, centre()), row.enlisted);
        EXPECT_EQ(centre()->message(TRAFFIC_MSG_ACTIVE, nullptr), row.after != 0 ? 1 : 0);
    }
    // A listed crossing is not put in twice.
    load(three_arms({}));
    centre()->message(TRAFFIC_MSG_GO, nullptr);
    centre()->message(TRAFFIC_MSG_STOP, nullptr);
    // The stop left the count at -1 with the crossing still listed. Forcing 0 makes the next go
    // take the enlisting branch again; the end marker in nextActive then shows a single entry.
    centre()->activeCount = 0;
    centre()->message(TRAFFIC_MSG_GO, nullptr);
    EXPECT_EQ(container.activeCrossings, centre());
    EXPECT_EQ(centre()->nextActive, container.listEnd<TrafficCrossing>());
}

TEST_F(TrafficCrossingTest, PathRequestsGoByTheActiveCountAndAHaltedCrossingRefusesThem) {
    struct Row {
        int count;
        float halt; // seconds from 0; 0: none
        float at;   // time of the request
        int answer;
        bool moved; // straight onto the target track (cooling, idle)
        bool next;  // a next element through the crossing (busy)
    };
    // A halt refuses requests while the clock is before its end, whatever the count: 9.98 is
    // refused, 10.0 is granted. A refused car gets neither a new track nor a next element.
    const Row rows[] = {
        {1, 0.0f, 1.0f, 1, false, true},    {-1, 0.0f, 1.0f, 1, true, false},
        {0, 0.0f, 1.0f, 1, true, false},    {1, 10.0f, 5.0f, 0, false, false},
        {0, 10.0f, 9.98f, 0, false, false}, {0, 10.0f, 10.0f, 1, true, false},
        {1, 10.0f, 10.02f, 1, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " " << row.halt << " " << row.at);
        load(three_arms({{0, 1, 30}}));
        TrafficCar* c = carOn(0, 4.0f);
        if (row.halt > 0.0f) {
            centre()->halt(row.halt);
        }
        centre()->activeCount = row.count;
        // Only the clock is set here, because at() would also run the crossing step, which can
        // change the count.
        container.clock = row.at;
        TrafficPathRequest request{c, 0.0f, 0};
        EXPECT_EQ(centre()->message(TRAFFIC_MSG_PATH_REQUEST, &request), row.answer);
        EXPECT_EQ(c->list == &track(1)->cars, row.moved);
        EXPECT_EQ(c->next.element == centre(), row.next);
    }
}

TEST_F(TrafficCrossingTest, ACarEnteringACrossingPathIsListedAndHeadsForItsTargetTrack) {
    RecordingObject bound;
    load(three_arms({{0, 1, 30}, {0, 2, 20}}));
    centre()->object.assign(bound.handle);
    TrafficCar* ahead = carOn(2, 30.0f);
    TrafficCar* c = car(1.0f);
    TrafficPathPosition through;
    through.element = centre();
    through.segment = &centre()->paths[1].segment;
    through.index = 1;
    c->current = through;
    // Drops the calls recorded while the cars were placed, so the codes below come from the enter
    // message alone.
    car_standin.calls.clear();
    TrafficCarArgument entering{c, 1};
    EXPECT_EQ(centre()->message(TRAFFIC_MSG_ENTER, &entering), 1);
    EXPECT_EQ(centre()->cars.first, c);
    EXPECT_EQ(c->list, &centre()->cars);
    EXPECT_EQ(car_standin.codes(c), (std::vector<int>{36, 51, CAR_OP_SYNC, 50}));
    EXPECT_EQ(c->next.element, track(2));
    EXPECT_EQ(c->next.trackPath, &track(2)->path);
    // An index of -1 stands for a position on a track; crossing positions carry their path index.
    EXPECT_EQ(c->next.index, -1);
    const CarCall* sync = nullptr;
    for (const CarCall& call : car_standin.calls) {
        sync = call.code == CAR_OP_SYNC ? &call : sync;
    }
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->bound, &centre()->object);
    // The target track's 48: the car follows the last car there.
    EXPECT_EQ(c->leader, ahead);
    EXPECT_EQ(track(2)->lastEntered, c);
    TrafficCarArgument left{c, 1};
    EXPECT_EQ(centre()->message(TRAFFIC_MSG_LEFT, &left), 1);
}

TEST_F(TrafficCrossingTest, RequestAndClaimOfAPathIndex) {
    load(three_arms({{0, 1, 30}, {0, 2, 20}}));
    int first = 0;
    int second = 1;
    // A blocked path answers 1 and takes no claim, while a free one answers 0 and is claimed at
    // once, adding 5. This is the reverse of the car's path request, where 1 means granted.
    centre()->pathStates[1].blockValue = 40;
    EXPECT_EQ(centre()->message(TRAFFIC_MSG_REQUEST_PATH, &second), 1);
    EXPECT_EQ(centre()->pathStates[1].claimCounter, 0);
    EXPECT_EQ(centre()->message(TRAFFIC_MSG_REQUEST_PATH, &first), 0);
    EXPECT_EQ(centre()->pathStates[0].claimCounter, 5);
    // A claim ignores the block value and adds 5 each time, so two claims give 10.
    EXPECT_EQ(centre()->message(TRAFFIC_MSG_CLAIM_PATH, &second), 0);
    EXPECT_EQ(centre()->pathStates[1].claimCounter, 5);
    EXPECT_EQ(centre()->message(TRAFFIC_MSG_CLAIM_PATH, &second), 0);
    EXPECT_EQ(centre()->pathStates[1].claimCounter, 10);
    // Two paths make 2 the first index out of range: the request is refused and the claim still
    // answers 0.
    int outside = 2;
    EXPECT_EQ(centre()->message(TRAFFIC_MSG_REQUEST_PATH, &outside), 1);
    EXPECT_EQ(centre()->message(TRAFFIC_MSG_CLAIM_PATH, &outside), 0);
}

} // namespace

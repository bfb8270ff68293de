#include "traffic/TrafficLightCrossing.h"

#include "tests/traffic/recording_object.h"
#include "tests/traffic/star_network.h"

#include "platform/sys_token.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using TrafficLightCrossingTest = StarTest;

StarNetwork light_star(std::vector<StarArm> arms, std::vector<StarPath> paths = {}) {
    StarNetwork n;
    n.light = true;
    n.arms = arms;
    n.paths = paths;
    return n;
}

std::vector<int> phases(TrafficLightCrossing* l) {
    std::vector<int> out;
    for (int a = 0; a < l->armCount; ++a) {
        out.push_back(l->armPhases[a]);
    }
    return out;
}

// Runs frames of 0.02 s from the frame after from, refreshing every road
// first as road objects do, until the predicate holds or until is passed;
// the time of that frame, or -1.
template <typename Until>
float run_until(StarTest& t, float from, float until, Until done) {
    for (int k = 1;; ++k) {
        float now = from + float(k) * 0.02f;
        if (now > until) {
            return -1.0f;
        }
        for (int r = 0; r < t.container.roads.size(); ++r) {
            t.container.roads.at(r)->refresh();
        }
        t.at(now);
        if (done()) {
            return now;
        }
    }
}

TEST_F(TrafficLightCrossingTest, PhasesFollowTheArmOrder) {
    struct Row {
        const char* name;
        std::vector<StarArm> arms;
        std::vector<int> phases;
        int count;
    };
    const Row rows[] = {
        {"roads in turn", {{0, 1}, {0, 1}, {0, 0}, {1, 1}, {1, 0}}, {0, 0, -1, 1, -1}, 2},
        {"arm 0 outgoing, another road first",
         {{0, 0}, {1, 1}, {1, 1}, {1, 0}, {0, 1}},
         {-1, 1, 1, -1, 2},
         3},
        {"a road coming back", {{0, 1}, {1, 1}, {0, 1}}, {0, 1, 2}, 3},
        {"no arms", {}, {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(light_star(row.arms), 3.0f);
        EXPECT_EQ(phases(light()), row.phases);
        EXPECT_EQ(light()->phaseCount, row.count);
        EXPECT_EQ(light()->currentPhase, 0);
        EXPECT_EQ(light()->lastChange, 3.0f);
        EXPECT_EQ(light()->priorityThreshold, 0);
    }
}

TEST_F(TrafficLightCrossingTest, AGreenPhaseLastsBySevenTimesItsLoadOverTheRedLoad) {
    struct Row {
        const char* name;
        std::vector<StarArm> arms;
        std::vector<int> occupied; // by arm, of capacity 40
        float start;               // the first change starts in the first frame after
    };
    const Row rows[] = {
        {"equal arm counts", {{0, 1}, {0, 1}, {1, 1}, {1, 1}}, {0, 0, 0, 0}, 7.0f},
        {"2 green against 6 red",
         {{0, 1}, {0, 1}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0},
         21.0f},
        // (0.1 + 0.4 + 0.4) / 2 = 0.45 against 0.1 / 2 = 0.05.
        {"loaded green arms", {{0, 1}, {0, 1}, {1, 1}, {1, 1}}, {16, 16, 0, 0}, 63.0f},
        // Phase 0 has no arm: its load stays 0.1, against 0.1 / 5.
        {"an empty phase 0", {{0, 0}, {1, 1}, {1, 1}, {1, 0}, {0, 1}}, {0, 0, 0, 0, 0}, 35.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(light_star(row.arms));
        for (int a = 0; a < int(row.arms.size()); ++a) {
            track(a)->occupied = row.occupied[a];
        }
        TrafficLightCrossing* l = light();
        float change = run_until(*this, 0.0f, 100.0f, [&] { return l->allStopLeft > 0.0f; });
        EXPECT_GT(change, row.start - 0.001f);
        EXPECT_LE(change, row.start + 0.021f);
        EXPECT_EQ(l->lastChange, change);
        EXPECT_EQ(l->allStopLeft, 4.0f);
        EXPECT_EQ(l->currentPhase, 0);
        // The all-stop lasts 4 s; then the next phase turns green.
        float green = run_until(*this, change, 100.0f, [&] { return l->allStopLeft == 0.0f; });
        EXPECT_NEAR(green - change, 4.0f, 0.021f);
        EXPECT_EQ(l->currentPhase, 1);
    }
}

TEST_F(TrafficLightCrossingTest, PathsAreBlockedByTheLampsAndEachChangeIsToldTwice) {
    RecordingObject bound;
    // Arms 0 and 1 (road 0) are phase 0, arms 2 and 3 (road 1) phase 1.
    load(light_star({{0, 1}, {0, 0}, {1, 1}, {1, 0}},
                    {{0, 3, 30}, {0, 1, 30, 7}, {2, 1, 30}, {2, 3, 30}}));
    TrafficLightCrossing* l = light();
    l->object.assign(bound.handle);
    run_until(*this, 0.0f, 1.0f, [] { return true; });
    // Green for phase 0: the other phase's paths and the closed one are red.
    const int red = CROSSING_BLOCK_RED;
    std::vector<int> blocks;
    auto block_values = [&] {
        blocks.clear();
        for (int i = 0; i < l->pathCount; ++i) {
            blocks.push_back(l->pathStates[i].blockValue);
        }
        return blocks;
    };
    EXPECT_EQ(block_values(), (std::vector<int>{0, red, red, red}));
    EXPECT_TRUE(bound.events().empty());
    float change = run_until(*this, 0.02f, 100.0f, [&] { return l->allStopLeft > 0.0f; });
    ASSERT_GT(change, 0.0f);
    const int stop = CROSSING_BLOCK_ALL_STOP;
    EXPECT_EQ(block_values(), (std::vector<int>{stop, stop, stop, stop}));
    ASSERT_EQ(bound.events().size(), 1u);
    EXPECT_EQ(bound.events()[0].code, 16u);
    EXPECT_FALSE(bound.events()[0].sender);
    EXPECT_EQ(bound.events()[0].text, "change_lamp");
    run_until(*this, change, 100.0f, [&] { return l->allStopLeft == 0.0f; });
    EXPECT_EQ(block_values(), (std::vector<int>{red, red, 0, 0}));
    ASSERT_EQ(bound.events().size(), 2u);
    EXPECT_EQ(bound.events()[1].text, "change_lamp");
    EXPECT_FALSE(bound.events()[1].sender);
}

TEST_F(TrafficLightCrossingTest, LampsStandStillWhileTheCountIsNotPositive) {
    load(light_star({{0, 1}, {1, 1}}, {{0, 1, 30}}));
    TrafficLightCrossing* l = light();
    run_until(*this, 0.0f, 1.0f, [] { return true; });
    ASSERT_EQ(l->activeCount, 2); // the tracks of both roads
    EXPECT_EQ(container.activeLights, l);
    // Without refreshes both tracks switch off: the count becomes -1, the
    // next lamp step brings it to 0 and the crossing leaves the list.
    float now = 0.02f;
    while (l->activeCount > 0) {
        now += 0.02f;
        at(now);
    }
    EXPECT_EQ(l->activeCount, -1);
    EXPECT_EQ(l->nextActiveLight, container.listEnd<TrafficLightCrossing>());
    at(now + 0.02f);
    EXPECT_EQ(l->activeCount, 0);
    EXPECT_EQ(l->nextActiveLight, nullptr);
    EXPECT_EQ(container.activeLights, container.listEnd<TrafficLightCrossing>());
    // Long past a change's time, a crossing cooling down with a claim held
    // stays listed, its count rising towards 0, and its lamps do not change.
    l->enlist();
    l->activeCount = -5;
    l->pathStates[0].claimCounter = 7;
    at(50.0f);
    EXPECT_EQ(l->activeCount, -4);
    EXPECT_NE(l->nextActiveLight, nullptr);
    at(50.02f);
    EXPECT_EQ(l->activeCount, -3);
    EXPECT_NE(l->nextActiveLight, nullptr);
    EXPECT_EQ(l->allStopLeft, 0.0f);
    EXPECT_EQ(l->currentPhase, 0);
    EXPECT_EQ(l->lastChange, 0.0f);
    at(50.04f);
    EXPECT_EQ(l->activeCount, 0);
    EXPECT_EQ(l->nextActiveLight, nullptr);
}

TEST_F(TrafficLightCrossingTest, LampsAndToken) {
    load(light_star({{0, 1}, {0, 0}, {1, 1}}));
    TrafficLightCrossing* l = light();
    EXPECT_EQ(l->lampCount(), 3);
    TrafficLamp lamp{};
    ASSERT_TRUE(l->lamp(2, &lamp));
    EXPECT_EQ(lamp.kind, 1);
    EXPECT_EQ(lamp.phase, 1);
    EXPECT_FLOAT_EQ(lamp.point.x, track(2)->stopPoint.x);
    EXPECT_FLOAT_EQ(lamp.point.z, track(2)->stopPoint.z);
    // Track paths run from the stop point back to the entry.
    Vector3 away{track(2)->entryPoint.x - track(2)->stopPoint.x, 0.0f,
                 track(2)->entryPoint.z - track(2)->stopPoint.z};
    away.normalize();
    EXPECT_NEAR(lamp.direction.x, away.x, 1e-5f);
    EXPECT_NEAR(lamp.direction.z, away.z, 1e-5f);
    ASSERT_TRUE(l->lamp(1, &lamp));
    EXPECT_EQ(lamp.kind, 0);
    EXPECT_EQ(lamp.phase, -1);
    EXPECT_FALSE(l->lamp(3, &lamp));
    EXPECT_FALSE(l->lamp(-1, &lamp));

    int token = l->token();
    EXPECT_NE(token, 0);
    EXPECT_EQ(l->token(), token);
    EXPECT_EQ(TrafficLightCrossing::fromToken(token), l);
    EXPECT_EQ(sys_token_get(token, TOKEN_TEXT), nullptr);
    // Reloading destroys the crossing: its token no longer resolves.
    load(light_star({{0, 1}}));
    EXPECT_EQ(TrafficLightCrossing::fromToken(token), nullptr);
}

} // namespace

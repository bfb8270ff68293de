#include "traffic/TrafficLightCrossing.h"

#include "tests/traffic/car_standin.h"
#include "tests/traffic/recording_object.h"
#include "tests/traffic/road_fixtures.h"

#include "traffic/TrafficTrack.h"
#include "traffic/traffic_messages.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr float kFrame = 0.02f;
constexpr float kSpeed = 10.0f;

// The tool-written light crossing of two roads with two tracks each way
// (roads/lights.roads), its roads refreshed every frame as their road
// objects would be, with stand-in cars that a small driver moves: up to 3 m
// before the stop point until a path is given (51 and go), through the
// crossing path claiming it every frame (56), and along the next track to
// its end, where the car leaves the network. Every element change is 47 to
// the new element and 49 to the old one.
class LightCrossingTraffic : public testing::Test {
public:
    void SetUp() override {
        car_standin.clear();
        car_standin.keep = false;
        ASSERT_EQ(load_road_fixture(container, "lights.bin"), 1);
        container.setup(0.0f);
        light = container.lightCrossings.at(0);
        light->object.assign(bound.handle);
        for (int t = 0; t < container.tracks.size(); ++t) {
            TrafficTrack* track = container.tracks.at(t);
            if (track->endCrossing() == light) {
                incoming.push_back(track);
            }
        }
    }
    void TearDown() override { car_standin.clear(); }

    // A new car at the entry of track, when there is room for it.
    void spawn(TrafficTrack* track) {
        float needed = 12.0f;
        if (track->message(TRAFFIC_MSG_ROOM, &needed) == 0) {
            return;
        }
        cars.emplace_back();
        TrafficCar* c = &cars.back();
        c->frontExtent = 1.0f;
        c->rearExtent = 3.0f;
        c->gap = 2.0f;
        c->maximumSpeed = kSpeed;
        c->acceleration = 1.0f;
        c->current = track->position();
        c->distance = track->path.totalLength - c->rearExtent;
        TrafficCarArgument entering{c, -1};
        track->message(TRAFFIC_MSG_ENTER, &entering);
    }

    // Moves one car for a frame; false once it left the network.
    bool drive(TrafficCar* c) {
        bool onCrossing = c->current.index >= 0;
        bool granted = !onCrossing && c->next.element == light && c->moving != 0;
        if (granted || onCrossing) {
            int path = onCrossing ? c->current.index : c->next.index;
            light->message(TRAFFIC_MSG_CLAIM_PATH, &path);
        }
        float move = kSpeed * kFrame;
        if (!onCrossing && !granted) {
            // Waiting for a path, or at the end of the outgoing track.
            move = std::min(move, c->distance - c->frontExtent - 3.0f);
        }
        if (c->ahead != nullptr) {
            move = std::min(move, c->distance - (c->ahead->distance + c->ahead->rearExtent +
                                                 c->gap + c->frontExtent));
        }
        c->distance -= std::max(move, 0.0f);
        if (!onCrossing && !granted &&
            static_cast<TrafficTrack*>(c->current.element)->endCrossing() != light &&
            c->distance <= c->frontExtent + 3.001f) {
            leave(c);
            return false;
        }
        if (c->distance >= 0.0f) {
            return true;
        }
        EXPECT_NE(c->next.element, nullptr);
        TrafficPathPosition old = c->current;
        c->previous = old;
        c->current = c->next;
        c->next = TrafficPathPosition();
        c->distance += c->current.length();
        c->list->remove(c);
        TrafficCarArgument entering{c, c->current.index};
        c->current.element->message(TRAFFIC_MSG_ENTER, &entering);
        TrafficCarArgument left{c, old.index};
        old.element->message(TRAFFIC_MSG_LEFT, &left);
        crossings += c->current.element == light ? 1 : 0;
        return true;
    }

    void leave(TrafficCar* c) {
        c->list->remove(c);
        TrafficCarArgument left{c, -1};
        c->current.element->message(TRAFFIC_MSG_LEFT, &left);
        ++retired;
    }

    // The loads of the lamp rule, summed in arm order.
    void loads(float* green, float* red) {
        *green = 0.1f;
        *red = 0.1f;
        int greenArms = 0;
        int redArms = 0;
        for (int a = 0; a < light->armCount; ++a) {
            float ratio = 0.0f;
            light->arms[a].track->message(TRAFFIC_MSG_OCCUPANCY, &ratio);
            if (light->armPhases[a] == light->currentPhase) {
                *green += ratio;
                ++greenArms;
            } else {
                *red += ratio;
                ++redArms;
            }
        }
        *green = greenArms > 1 ? *green / float(greenArms) : *green;
        *red = redArms > 1 ? *red / float(redArms) : *red;
    }

    RecordingObject bound;
    CarContainer container;
    TrafficLightCrossing* light = nullptr;
    std::vector<TrafficTrack*> incoming;
    std::deque<TrafficCar> cars;
    int crossings = 0;
    int retired = 0;
};

TEST_F(LightCrossingTraffic, LampsChangeByTheLoadRuleAndEveryCarCrossesOnGreen) {
    ASSERT_EQ(incoming.size(), 4u);
    ASSERT_EQ(light->phaseCount, 2);
    int grants = 0;
    int redGrants = 0;
    car_standin.hook = [&](const CarCall& call) {
        if (call.code == TRAFFIC_MSG_NEXT && call.next.element == light) {
            ++grants;
            int from = light->paths[call.next.index].fromArm;
            if (light->armPhases[from] != light->currentPhase || light->allStopLeft > 0.0f) {
                ++redGrants;
            }
        }
    };
    int changes = 0;
    float allStopSince = -1.0f;
    std::vector<TrafficCar*> driving;
    const int frames = int(300.0f / kFrame);
    for (int k = 1; k <= frames; ++k) {
        float now = float(k) * kFrame;
        // New cars on each incoming track every 5 s for the first 150 s.
        if (k % 250 == 1 && now < 150.0f) {
            for (TrafficTrack* t : incoming) {
                spawn(t);
            }
        }
        for (int r = 0; r < container.roads.size(); ++r) {
            container.roads.at(r)->refresh();
        }
        bool wasAllStop = light->allStopLeft > 0.0f;
        float lastChange = light->lastChange;
        int phase = light->currentPhase;
        float green = 0.0f;
        float red = 0.0f;
        loads(&green, &red);
        std::size_t told = bound.events().size();
        container.update(now);
        int toldNow = int(bound.events().size() - told);
        if (!wasAllStop) {
            bool due = 7.0f * green / red + lastChange < now;
            ASSERT_EQ(toldNow, due ? 1 : 0) << "at " << now;
            if (due) {
                EXPECT_EQ(light->allStopLeft, 4.0f);
                allStopSince = now;
                ++changes;
            }
        } else if (light->allStopLeft == 0.0f) {
            ASSERT_EQ(toldNow, 1) << "at " << now;
            EXPECT_EQ(light->currentPhase, (phase + 1) % 2);
            EXPECT_NEAR(now - allStopSince, 4.0f, kFrame + 0.001f);
        } else {
            ASSERT_EQ(toldNow, 0) << "at " << now;
        }
        for (std::size_t i = 0; i < cars.size(); ++i) {
            TrafficCar* c = &cars[i];
            if (c->list != nullptr) {
                drive(c);
            }
        }
    }
    for (const ObjectEvent& e : bound.events()) {
        EXPECT_EQ(e.code, 16u);
        EXPECT_FALSE(e.sender);
        EXPECT_EQ(e.text, "change_lamp");
    }
    EXPECT_GE(changes, 6);
    EXPECT_EQ(redGrants, 0);
    EXPECT_GE(cars.size(), 100u);
    EXPECT_EQ(crossings, int(cars.size()));
    EXPECT_EQ(retired, int(cars.size()));
    EXPECT_EQ(grants, int(cars.size()));
}

} // namespace

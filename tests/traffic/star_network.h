#pragma once

#include "tests/fixtures/road_network_bytes.h"
#include "tests/traffic/car_standin.h"

#include "traffic/CarContainer.h"
#include "traffic/traffic_messages.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

// A crossing (or light crossing) C at the origin with the arms a test names,
// each the end of a straight track of its own running radially away from C,
// on the roads the test names. Every road joins C (end A) and one far
// crossing F (end B) that has no arms and no paths. Arm i lies 6 m from C at
// the angle 360 / n x i degrees; an incoming arm's track (end 1) ends there,
// an outgoing one's (end 0) starts there. Crossing paths are straight lines
// between their arm points. The records: F is crossing 0; C is crossing 1, or
// light crossing 0 (light). With farLight F is light crossing 0 and C
// crossing 0. Track i belongs to arm i.
struct StarArm {
    int road;
    int end; // 1: the track ends at C (incoming), 0: it starts there
};

struct StarPath {
    int from;
    int to;
    int priority;
    int flag = 0;
};

struct StarNetwork {
    bool light = false;
    bool farLight = false;
    std::vector<StarArm> arms;
    std::vector<StarPath> paths;
    float trackLength = 40.0f;
    std::vector<int> roadFlags; // by road; 0 for roads not listed
};

inline Vector3 star_arm_point(const StarNetwork& n, int arm, float from) {
    float angle = 6.2831853f * float(arm) / float(n.arms.size());
    return Vector3{from * std::cos(angle), 0.0f, from * std::sin(angle)};
}

inline RoadNetworkBytes star_network_bytes(const StarNetwork& n) {
    RoadNetworkBytes f;
    int roads = 0;
    for (const StarArm& arm : n.arms) {
        roads = arm.road + 1 > roads ? arm.road + 1 : roads;
    }
    const int tracks = int(n.arms.size());
    const std::uint32_t nc = n.light || n.farLight ? 1 : 2;
    const std::uint32_t nl = n.light || n.farLight ? 1 : 0;
    const std::uint32_t firstRoad = nc + nl + 1;
    const std::uint32_t firstTrack = firstRoad + std::uint32_t(roads);
    // C comes first when F is the light crossing.
    const std::uint32_t refC = n.farLight ? 1 : 2;
    const std::uint32_t refF = n.farLight ? 2 : 1;
    f.header(3, nc, nl, std::uint32_t(roads), std::uint32_t(tracks));
    const Vector3 far{0.0f, 0.0f, -1000.0f};
    auto farRecord = [&] { // no arms, no paths
        f.u32(0);
        f.u32(0);
        f.point(far);
        f.u32(0);
    };
    if (!n.farLight) {
        farRecord();
    }
    f.u32(std::uint32_t(tracks));
    for (int i = 0; i < tracks; ++i) {
        f.u32(firstTrack + std::uint32_t(i));
        f.u8(std::uint8_t(n.arms[i].end));
    }
    f.u32(std::uint32_t(n.paths.size()));
    for (const StarPath& p : n.paths) {
        f.u8(std::uint8_t(p.from));
        f.u8(std::uint8_t(p.to));
        f.u16(std::uint16_t(p.priority));
        f.u32(std::uint32_t(p.flag));
        f.line(star_arm_point(n, p.to, 6.0f), star_arm_point(n, p.from, 6.0f));
    }
    f.point(Vector3{0, 0, 0});
    f.u32(0);
    if (n.farLight) {
        farRecord();
    }
    for (int r = 0; r < roads; ++r) {
        int first = -1;
        for (int i = 0; i < tracks && first < 0; ++i) {
            first = n.arms[i].road == r ? i : -1;
        }
        f.u32(first < 0 ? 0 : firstTrack + std::uint32_t(first));
        f.u32(refC); // end A
        f.u32(refF); // end B
        f.point(far);
        f.point(Vector3{0, 0, 0});
        f.u32(std::uint32_t(r < int(n.roadFlags.size()) ? n.roadFlags[r] : 0));
        f.path({far, Vector3{0, 0, 0}});
    }
    for (int i = 0; i < tracks; ++i) {
        const StarArm& arm = n.arms[i];
        int nextTrack = 0;
        for (int j = i + 1; j < tracks && nextTrack == 0; ++j) {
            nextTrack = n.arms[j].road == arm.road ? int(firstTrack) + j : 0;
        }
        Vector3 near = star_arm_point(n, i, 6.0f);
        Vector3 away = star_arm_point(n, i, 6.0f + n.trackLength);
        Vector3 entry = arm.end == 1 ? away : near;
        Vector3 stop = arm.end == 1 ? near : away;
        f.u32(firstRoad + std::uint32_t(arm.road));
        f.u32(std::uint32_t(nextTrack));
        f.u8(arm.end == 1 ? 1 : 0); // incoming tracks drive towards end A (C)
        f.point(entry);
        f.point(stop);
        f.u32(0);
        f.u32(arm.end == 1 ? std::uint32_t(i) : 0);
        f.path({stop, entry});
        f.f32(0);
        f.f32(0);
        f.u32(std::uint32_t(i));
    }
    return f;
}

// A star network loaded and set up at time 0, with stand-in cars the test
// places on its tracks.
class StarTest : public testing::Test {
public:
    void SetUp() override { car_standin.clear(); }
    void TearDown() override { car_standin.clear(); }

    void load(const StarNetwork& n, float time = 0.0f) {
        network = n;
        RoadNetworkBytes file = star_network_bytes(n);
        ASSERT_EQ(container.loadNetwork(file.bytes.data(), int(file.bytes.size())), 1);
        container.setup(time);
    }

    TrafficCrossing* centre() {
        if (network.light) {
            return container.lightCrossings.at(0);
        }
        return container.crossings.at(network.farLight ? 0 : 1);
    }
    TrafficLightCrossing* light() { return container.lightCrossings.at(0); }
    TrafficCrossing* far() {
        if (network.farLight) {
            return container.lightCrossings.at(0);
        }
        return container.crossings.at(0);
    }
    TrafficTrack* track(int arm) { return container.tracks.at(arm); }
    TrafficRoad* road(int r) { return container.roads.at(r); }

    // A car record: extents 1 (front) and 3 (rear), gap 2, maximum speed 10;
    // its length on a track is 6 and its half length 2.
    TrafficCar* car(float distance = 20.0f) {
        cars.emplace_back();
        TrafficCar* c = &cars.back();
        c->frontExtent = 1.0f;
        c->rearExtent = 3.0f;
        c->gap = 2.0f;
        c->maximumSpeed = 10.0f;
        c->acceleration = 1.0f;
        c->distance = distance;
        return c;
    }
    // Puts car on the track of arm as the cars do: its current position,
    // then code (46 placed by distance, 47 at the entry) to the track.
    TrafficCar* enter(int arm, TrafficCar* c, int code = 47) {
        c->current = track(arm)->position();
        TrafficCarArgument entering{c, -1};
        track(arm)->message(code, &entering);
        return c;
    }
    // A car entered at the given distance.
    TrafficCar* carOn(int arm, float distance, int code = 47) {
        return enter(arm, car(distance), code);
    }

    // Steps the container at time.
    void at(float time) { container.update(time); }

    StarNetwork network;
    CarContainer container;
    std::deque<TrafficCar> cars;
};

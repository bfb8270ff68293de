#pragma once

// Stand-ins of the traffic folder's managers: each logs its calls, in order,
// to one shared log, and counts its deletion. world_bindings' traffic entries
// make them while a RecordingTrafficBindings lives.

#include "platform/Vector3.h"
#include "world/WorldBindings.h"
#include "world/WorldTraffic.h"

#include <cstdint>
#include <string>
#include <vector>

struct TrafficLog {
    std::vector<std::string> calls;
    std::vector<uint8_t> network; // the bytes of the last loadNetwork
    std::vector<Vector3> positions;
    std::vector<Vector3> velocities;
    std::vector<float> radii;
    std::vector<float> times; // of setup, update and the pedestrians' start
    int trafficDeleted = 0;
    int pedestriansDeleted = 0;
};

inline TrafficLog traffic_log;

class RecordingTraffic : public WorldTrafficManager {
public:
    ~RecordingTraffic() override { ++traffic_log.trafficDeleted; }
    void loadNetwork(const uint8_t* data, uint32_t length) override {
        traffic_log.calls.push_back("loadNetwork");
        traffic_log.network.assign(data, data + length);
    }
    void setup(float now) override {
        traffic_log.calls.push_back("setup");
        traffic_log.times.push_back(now);
    }
    void update(float now) override {
        traffic_log.calls.push_back("traffic.update");
        traffic_log.times.push_back(now);
    }
    void purgeObstacles() override { traffic_log.calls.push_back("purgeObstacles"); }
};

class RecordingPedestrians : public WorldPedestrianManager {
public:
    explicit RecordingPedestrians(float now) {
        traffic_log.calls.push_back("pedestrians");
        traffic_log.times.push_back(now);
    }
    ~RecordingPedestrians() override { ++traffic_log.pedestriansDeleted; }
    void clearObstacles() override { traffic_log.calls.push_back("clearObstacles"); }
    void addObstacle(const Vector3& position, const Vector3& velocity, float radius) override {
        traffic_log.calls.push_back("addObstacle");
        traffic_log.positions.push_back(position);
        traffic_log.velocities.push_back(velocity);
        traffic_log.radii.push_back(radius);
    }
    void update(float now) override {
        traffic_log.calls.push_back("pedestrians.update");
        traffic_log.times.push_back(now);
    }
};

// Puts the recording managers into world_bindings for its lifetime and
// empties the log.
class RecordingTrafficBindings {
public:
    RecordingTrafficBindings() {
        traffic_log = TrafficLog{};
        world_bindings.makeTraffic = []() -> WorldTrafficManager* { return new RecordingTraffic; };
        world_bindings.makePedestrians = [](float now) -> WorldPedestrianManager* {
            return new RecordingPedestrians(now);
        };
    }
    ~RecordingTrafficBindings() {
        world_bindings.makeTraffic = nullptr;
        world_bindings.makePedestrians = nullptr;
    }
    RecordingTrafficBindings(const RecordingTrafficBindings&) = delete;
    RecordingTrafficBindings& operator=(const RecordingTrafficBindings&) = delete;
};

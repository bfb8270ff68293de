#pragma once

// Counters of the traffic, the traffic cars, the computer drivers and the
// pedestrians, written by the traffic code and shown by the debug overlay,
// which sets the computer-driver counters back to 0 after showing them. One
// static record (world_traffic_statistics); game thread only.
struct TrafficStatistics {
    int traffic[2] = {};
    int trafficCars[3] = {};
    int bots[3] = {};
    float walkerValue = 0.0f;
    int walkerCount = 0;
};

extern TrafficStatistics world_traffic_statistics;

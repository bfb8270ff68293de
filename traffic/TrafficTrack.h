#pragma once

#include "traffic/MessageReceiver.h"
#include "traffic/TrafficPath.h"

#include "platform/Vector3.h"

#include <cstdint>

class TrafficCar;
class TrafficRoad;

// One lane of a road in one driving direction, holding the cars on it in
// order from the one nearest its stop point (first) to the one nearest its
// entry (last). Its path runs from the stop point (distance 0, where cars
// leave it) back to the entry, so a car's distance on it is what remains to
// drive. The range fields are one entry of the network's index of tracks by
// x: records are ordered by rangeLow, and the interval names the track (by
// pool index) whose path lies within it. Owned by the traffic manager's
// track pool.
class TrafficTrack : public MessageReceiver {
public:
    TrafficCar* firstCar = nullptr;
    TrafficCar* lastCar = nullptr;
    TrafficRoad* road = nullptr;
    TrafficTrack* nextTrack = nullptr; // of the same road; null ends its list
    // 0: drives towards the road's end B; 1: towards end A.
    std::uint8_t direction = 0;
    Vector3 entryPoint{};
    Vector3 stopPoint{};
    std::uint32_t unreadValue = 0; // stored with the track; nothing reads it
    // The arm of the end crossing at which the track arrives.
    int endArm = 0;
    TrafficPath path;
    float rangeLow = 0.0f;
    float rangeHigh = 0.0f;
    int rangeTrack = 0;
    TrafficTrack* nextActive = nullptr; // null when not listed
    std::uint8_t active = 0;
    int scheduledCount = 0; // heap events pending for the track
    TrafficCar* lastEntered = nullptr;
    float activeSince = 0.0f;
    int capacity = 0; // whole metres
    int occupied = 0; // whole metres
};

#pragma once

#include "traffic/MessageReceiver.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPath.h"

#include "platform/Vector3.h"

#include <cstdint>

class TrafficCrossing;
class TrafficRoad;

// One lane of a road in one driving direction, holding the cars on it in
// order from the one nearest its stop point (first) to the one nearest its
// entry (last). Its path runs from the stop point (distance 0, where cars
// leave it) back to the entry, so a car's distance on it is what remains to
// drive. The range fields are one entry of the network's index of tracks by
// x: records are ordered by rangeLow, and the interval names the track (by
// pool index) whose path lies within it.
//
// A track is active (its road in view) while its road object refreshes it:
// its cars then move with the full model and it asks its end crossing for a
// way on for each of them every frame. An idle track's cars move only when
// an event of the manager's heap, a path request or a message needs them to.
// Elements reach their manager through CarContainer::current(). Owned by the
// traffic manager's track pool.
class TrafficTrack : public MessageReceiver {
public:
    // Messages (traffic_messages.h): 35, 46 to 49 and 52 to 54.
    int message(int code, void* argument) override;

    // Switches the track on (when it is off) and notes the manager's clock as
    // the time it was last activated. Called by its road's refresh.
    void activate();
    // The setup after loading: occupied length from the cars, capacity
    // floor(path length), activation time now, and an event for a first car
    // that reports a time to its stop point when none is pending.
    void setup(float now);
    // The per-frame step of a listed track: switches it off when it was not
    // activated within the last 0.5 s (result 0: it leaves the list), else
    // sends a path request for every car that has no next element (result 1).
    int step();
    // An event of the manager's heap has fallen due for the track.
    void runEvent();

    // The crossing at which the track ends.
    TrafficCrossing* endCrossing() const;
    // {this track, its path, -1}.
    TrafficPathPosition position();

    TrafficCarList cars;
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

private:
    // Links an entering car in and sets it going or stopped.
    void enter(TrafficCar* car, bool placed);
    void switchOff();
    // On an idle track: schedules an event for a first car that has no next
    // element and reports a time to its stop point, when none is pending.
    void scheduleFirstCar();
    void requestPaths();
};

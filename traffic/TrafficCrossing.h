#pragma once

#include "traffic/MessageReceiver.h"
#include "traffic/ObjectBinding.h"
#include "traffic/TrafficSegment.h"

#include "resources/ResourceRef.h"

#include "platform/Vector3.h"

#include <cstdint>

class TrafficCar;
class TrafficTrack;

// A track's end at a crossing. end 0: the track starts here (its entry point
// lies at the crossing); 1: it ends here (its stop point does).
struct CrossingArm {
    TrafficTrack* track;
    std::uint8_t end;
};

// A way through a crossing from one arm to another, its single segment
// stored from the to-arm back to the from-arm.
struct CrossingPath {
    std::uint8_t fromArm;
    std::uint8_t toArm;
    std::uint16_t priority;
    int flagIndex; // positive: closed
    TrafficSegment segment;
};

// The per-path state of a crossing: claims and what blocks it.
struct CrossingPathState {
    int claimCounter;
    int blockValue;
};

// A junction of roads: its arms (the tracks that start or end there), the
// paths between them and the cars inside. The route planner keeps its best
// cost in routeCost (-1.0: none) during a search. Owns its arm, path and
// path-state arrays; owned by the traffic manager's crossing pool (or, as a
// light crossing, by the light-crossing pool).
class TrafficCrossing : public MessageReceiver, public ObjectBinding {
public:
    ~TrafficCrossing() override;

    void detachObject() override;
    int kind() const override;

    TrafficCar* firstCar = nullptr;
    TrafficCar* lastCar = nullptr;
    CrossingArm* arms = nullptr;
    int armCount = 0;
    CrossingPath* paths = nullptr;
    int pathCount = 0;
    Vector3 centre{};
    std::uint32_t unreadValue = 0; // stored with the crossing; nothing reads it
    float radius = 0.0f;
    int activeCount = 0;
    float routeCost = -1.0f;
    float haltedUntil = -1.0f;
    ResourceRef object;
    TrafficCrossing* nextActive = nullptr; // null when not listed
    CrossingPathState* pathStates = nullptr;
    int priorityThreshold = 0;
};

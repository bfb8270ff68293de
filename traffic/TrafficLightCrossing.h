#pragma once

#include "traffic/TrafficCrossing.h"

// A crossing whose incoming arms are grouped into phases that turn green in
// turn, with an all-stop between phases. Owns its arm-phase array; owned by
// the traffic manager's light-crossing pool.
class TrafficLightCrossing : public TrafficCrossing {
public:
    ~TrafficLightCrossing() override;

    int kind() const override;

    TrafficLightCrossing* nextActiveLight = nullptr; // null when not listed
    float allStopLeft = 0.0f;                        // seconds; 0: no all-stop
    int currentPhase = 0;
    float lastChange = 0.0f;
    int* armPhases = nullptr; // one per arm; -1 for an outgoing arm
    int phaseCount = 0;
};

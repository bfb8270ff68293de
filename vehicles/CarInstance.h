#pragma once

#include "vehicles/PartInstance.h"

#include <cstdint>

class EngineData;

constexpr int CAR_WHEEL_COUNT = 16;

// The state of one wheel of a car. Its wear quantities live here while the
// car drives and are copied to and from the part mounted on the wheel's slot.
struct WheelState {
    float tyreWear = 0.0f;
    float tyreWearRate = 0.0f;
    float brakeWear = 0.0f;
    float brakeWearRate = 0.0f;
    float damperWear = 0.0f;
    float damperWearRate = 0.0f;
};

// The native record of one car object. A car is also the root part onto
// which the other parts mount, so the record begins with the part record of
// the car's own part description; after it come the wheels and the control
// and engine state the drive step works on. The record owns its handles and,
// when it has one of its own, its engine data. Game thread only.
class CarInstance : public PartInstance {
public:
    WheelState wheels[CAR_WHEEL_COUNT];
    // rad/s at the gearbox's input, and of the engine.
    float driveShaftSpeed = 0.0f;
    float engineSpeed = 0.0f;
    // 0 new, 1 worn out; the rate scales engine speed x time.
    float engineWear = 0.0f;
    float engineWearRate = 0.0f;
    // The body's smoothed speed, m/s.
    float speedSmoothed = 0.0f;
    // The car type's record, or the car's own copy.
    EngineData* engineData = nullptr;
};

#include "vehicles/car_part_wear.h"

#include "vehicles/CarInstance.h"

namespace {

// The wear and wear rate of the car quantity a wheel or engine binding
// names; both null for the other kinds and for a wheel the car does not have.
struct BoundWear {
    float* wear = nullptr;
    float* rate = nullptr;
};

BoundWear bound_wear(const PartInstance& part, CarInstance& car) {
    auto mode = static_cast<uint32_t>(part.damageMode);
    auto kind = static_cast<int32_t>(mode & 0xFFFFu);
    // Unsigned, so that no mode names a wheel before the first.
    uint32_t wheel = mode >> 16;
    if (kind == PART_WEAR_ENGINE) {
        return {&car.engineWear, &car.engineWearRate};
    }
    if (kind < PART_WEAR_TYRE || kind > PART_WEAR_DAMPER ||
        wheel >= static_cast<uint32_t>(CAR_WHEEL_COUNT)) {
        return {};
    }
    WheelState& state = car.wheels[wheel];
    switch (kind) {
    case PART_WEAR_TYRE:
        return {&state.tyreWear, &state.tyreWearRate};
    case PART_WEAR_BRAKE:
        return {&state.brakeWear, &state.brakeWearRate};
    default:
        return {&state.damperWear, &state.damperWearRate};
    }
}

} // namespace

void car_part_wear_step(PartInstance* part, PartType*, CarInstance* car, float dt) {
    if (part == nullptr || car == nullptr) {
        return;
    }
    float speed = 0.0f;
    switch (static_cast<int32_t>(static_cast<uint32_t>(part->damageMode) & 0xFFFFu)) {
    case PART_WEAR_ENGINE_SPEED:
        speed = car->engineSpeed;
        break;
    case PART_WEAR_SMOOTHED_SPEED:
        speed = car->speedSmoothed;
        break;
    case PART_WEAR_SHAFT_SPEED:
        speed = car->driveShaftSpeed;
        break;
    default:
        if (BoundWear bound = bound_wear(*part, *car); bound.wear != nullptr) {
            part->wear = *bound.wear;
        }
        return;
    }
    float step = dt * speed;
    if (step != 0.0f) {
        part->wear += step * part->wearRate;
    }
}

void car_part_wear_store(PartInstance* part, PartType*, CarInstance* car) {
    if (part == nullptr || car == nullptr) {
        return;
    }
    if (BoundWear bound = bound_wear(*part, *car); bound.wear != nullptr) {
        *bound.wear = part->wear;
        *bound.rate = part->wearRate;
    }
}

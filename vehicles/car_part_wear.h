#pragma once

#include <cstdint>

class CarInstance;
class PartInstance;
class PartType;

// The binding kinds in the low 16 bits of a part's damage mode: what car
// quantity the part's wear follows. The high 16 bits name the wheel of the
// wheel kinds.
enum PartWearBinding : int32_t {
    PART_WEAR_ENGINE_SPEED = 2,   // wear grows with the engine's speed
    PART_WEAR_SMOOTHED_SPEED = 3, // with the car's smoothed speed
    PART_WEAR_SHAFT_SPEED = 4,    // with the drive shaft's speed
    PART_WEAR_TYRE = 5,           // is the wheel's tyre wear
    PART_WEAR_BRAKE = 6,          // is the wheel's brake wear
    PART_WEAR_DAMPER = 7,         // is the wheel's damper wear
    PART_WEAR_ENGINE = 8,         // is the car's engine wear
};

// Advances one mounted part's wear over dt seconds from the car quantity its
// binding names: the speed kinds add dt x speed x wear rate (a signed speed:
// driving backwards lowers the wear; a product of 0 adds nothing), the wheel
// and engine kinds take the car's wear. A wheel index of 16 or more, another
// kind or a null record changes nothing. Called by the drive step for every
// part of the car; type is the part's type.
void car_part_wear_step(PartInstance* part, PartType* type, CarInstance* car, float dt);
// Hands one part's wear and wear rate to the car quantity of a wheel or
// engine binding; the other kinds and wheel indexes of 16 or more store
// nothing. Called by the part-variable import.
void car_part_wear_store(PartInstance* part, PartType* type, CarInstance* car);

#pragma once

#include "platform/Vector3.h"
#include "resources/ResourceRef.h"

#include <cstdint>

constexpr int CAR_TORQUE_PAIR_COUNT = 16;
constexpr int CAR_GEAR_RATIO_COUNT = 8; // neutral, six forward gears, reverse
constexpr int CAR_REVERSE_GEAR = 7;
constexpr int CAR_ENGINE_ROLLBAR_COUNT = 8;
constexpr int CAR_SURFACE_SOUND_COUNT = 8;
constexpr int CAR_PARTICLE_SET_COUNT = 2;
constexpr int CAR_PARTICLE_TYPE_COUNT = 8; // of one set
constexpr int CAR_EFFECT_THRESHOLD_COUNT = 4;
constexpr int CAR_PEDAL_COUNT = 3;

// The engine sounds of EngineData::engineSounds, in order.
enum EngineSound : int32_t {
    ENGINE_SOUND_IDLE = 0,
    ENGINE_SOUND_UP = 1,
    ENGINE_SOUND_DOWN = 2,
    ENGINE_SOUND_TRANS_FWD = 3,
    ENGINE_SOUND_TRANS_REV = 4,
    ENGINE_SOUND_IGNITION = 5,
    ENGINE_SOUND_HORN = 6,
    ENGINE_SOUND_COUNT = 7,
};

// One point of a torque curve: an engine speed in rpm and the torque factor
// there (the caller scales it by the car's engine torque).
struct TorquePair {
    float rpm;
    float factor;
};

// A torque curve: count pairs (at most CAR_TORQUE_PAIR_COUNT) by rising
// engine speed.
struct TorqueTable {
    int32_t count;
    TorquePair pairs[CAR_TORQUE_PAIR_COUNT];
};

// A rollbar between two wheels of the car.
struct EngineRollbar {
    int32_t wheelA;
    int32_t wheelB;
    float stiffness;
    float damping;
};

// Where a figure's body part sits: a position and a rotation (radians about
// the three axes).
struct SeatPlace {
    Vector3 position;
    Vector3 rotation;
};

// The tuning record of a car's power train, with the sounds and effects that
// go with it. The car type makes one with the defaults at its load and lets
// its descriptor change it; a car whose model has slots gets its own copy,
// which its parts then tune. The record owns its handles: deleting it (or
// car_engine_data_release) releases them. Game thread only.
class EngineData {
public:
    // The default values; every handle empty (setDefaultHandles binds them).
    EngineData();
    EngineData(const EngineData&) = delete;
    EngineData& operator=(const EngineData&) = delete;

    // Binds the default sound and particle handles: the engine sounds 1, 3,
    // 2, 7, 9, 10 and 21 of "sound.rpk" (looked up among the sounds), gear
    // sounds 23 and 24, the first surface sound 6 and the first particle
    // type of the second set ("particles.rpk" 2); the others empty.
    void setDefaultHandles();
    // Makes this record a copy of source: every value, and every handle
    // designating what the source's designates.
    void copyFrom(const EngineData& source);
    // Empties every handle.
    void releaseHandles();

    TorqueTable torqueTable1;
    // The nitro curve.
    TorqueTable torqueTable2;
    float maxRPM;
    // The rev limiter.
    float rpmLimit;
    // Forward gears, at most 6.
    int32_t gears;
    // Index 0 neutral, 1 to 6 the forward gears, 7 reverse.
    float ratio[CAR_GEAR_RATIO_COUNT];
    // The final drive.
    float rearendRatio;
    int32_t rollbarCount;
    EngineRollbar rollbars[CAR_ENGINE_ROLLBAR_COUNT];
    float clutchF;
    float starterTorque;
    // Torque scales of the two curves.
    float engineTorque;
    float engineTorque2;
    // Multipliers of the wheels' brake shares at the type's load; 1.0 after.
    float brakeTorque;
    float handbrakeTorque;
    float engineInertia;
    // The driven load's inertia seen through a gear ratio of 1.
    float drivelineInertia;
    // Idle speed in rad/s.
    float engineRpmIdle;
    // Engine drag coefficients for positive and negative engine speed.
    float engineFrictionFwd;
    float engineFrictionRev;
    ResourceRef engineSounds[ENGINE_SOUND_COUNT]; // EngineSound
    // The engine speeds (rpm) at which the engine sounds play at their own
    // pitch; the starter's speed; the horn's pitch.
    float rpmEngineIdle;
    float rpmEngineUp;
    float rpmEngineDown;
    float rpmTransFwd;
    float rpmTransRev;
    float sfxStarterRpm;
    float sfxHornPitch;
    ResourceRef wreckSound;
    ResourceRef gearUpSound;
    ResourceRef gearDownSound;
    // The road noise of the animate pass.
    ResourceRef surfaceSounds[CAR_SURFACE_SOUND_COUNT];
    float surfaceSoundScale;
    // Dust and spray effects.
    ResourceRef particleTypes[CAR_PARTICLE_SET_COUNT][CAR_PARTICLE_TYPE_COUNT];
    Vector3 dragCenter;
    // The aerodynamic drag coefficient.
    float cDrag;
    // The skid and dust thresholds of the animate pass.
    float effectThresholds[CAR_EFFECT_THRESHOLD_COUNT];
    // The driver figure's seat and its three pedals.
    SeatPlace driverPlace;
    SeatPlace pedalPlaces[CAR_PEDAL_COUNT];
    // The steering angle at full lock, radians.
    float maxSteer;
    // The steering wheel's turn per unit of steering, and the radius at which
    // the figure's hands hold it.
    float steeringWheelTurn;
    float steeringWheelRadius;
    float tankNitro;
    // Nitro used per second at full nitro input.
    float consumptionNitro;
};

// A new record with the defaults of a car type's load, handles bound; null
// when it cannot be allocated.
EngineData* car_engine_data_new();
// A new record copying source (see EngineData::copyFrom); null when it cannot
// be allocated. The first copy since the vehicles were installed also sets
// the bot-type handle to "frontend.rpk" 110 while that is empty.
EngineData* car_engine_data_copy(const EngineData& source);
// Releases every handle and frees the record; null does nothing.
void car_engine_data_release(EngineData* data);

// The vehicles' one bot-type handle: the bot game type the autopilot creates
// its driver from. Cleared by car_install_services, released by
// car_remove_services.
ResourceRef& car_bot_type();
// Empties the handle and forgets the first copy: the next copy sets it again.
void car_bot_type_reset();

#pragma once

#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "world/types/CreatureType.h"

#include <cstdint>

// Torque per unit of (world up - the body's up axis), N m: the upright torque
// is u x (gain (up - u)), gain sin(tilt) in size. Standing on its wheel the
// animal is an inverted pendulum whose weight tips it over with up to about
// 400 tan(tilt) N m (the suspension force along the body's up axis and the
// tyre's friction at the contact point, 0.9 to 1.3 m below the centre of
// mass); the gain holds every stance upright with a wide margin.
constexpr float kAnimalUprightGain = 1000.0f;

// The record of one animal: its controller, the physics instance of its
// massless root (which carries the ball), its look "r_animal", its internal
// camera, the control values and the ball's wheel joint (a WheelJoint,
// cleared when the world deletes it).
class AnimalInstance : public NativeInstance {
public:
    ResourceRef controller;
    ResourceRef physics;
    ResourceRef render;
    ResourceRef camera;
    CreatureControl control;
    TrackedPtr wheel;
};

// The native game type "animal": a controllable creature on one suspended
// ball of 30 kg and radius 0.4 whose wheel joint gives it suspension and
// ground contact. Its controller turns and tilts it, pushes it along its own
// x and z axes toward target speeds and picks one of three stances; an
// upright torque keeps it standing. It carries an internal camera.
class AnimalType : public CreatureType {
public:
    // Parameters "%f,%f,%f,%f,%f,%f,%f": x, y, z, yaw, pitch, roll and one
    // value not used.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Destroys the physics instance and the camera, lets the wheel go,
    // releases the handles. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // Active: the controller's axes into the control values; inactive: the
    // values stay.
    void control(NativeInstance* record, float dt) override;
    // Torques, speed forces, suspension and the upright torque of a step.
    void drive(NativeInstance* record, float dt) override;
    // Touches (32) go to the wheel; text commands "render 0x<viewport>",
    // "hide 0x<viewport>", "activate 0x<controller>" and "deactivate".
    // Nothing while the physics instance has no body.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    // 1 physics instance, 2 position, 3 velocity, 5 own id, 6 the type's
    // id, 7: 3 (an animal), 10 and 20: 1; others (8 and 9 too) 0.
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;
};

// The "animal" row's factory of the native type table.
GameType* world_make_animal_type(const char* parameters, Resource* gameType);

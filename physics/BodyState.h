#pragma once

#include "platform/Matrix3.h"
#include "platform/Quaternion.h"
#include "platform/Vector3.h"

class BodyDefinition;

// Bits of BodyState::stateFlags.
enum BodyStateFlag : unsigned {
    // The next state has been integrated for the running step; the force
    // phase, joints, new contacts and impulses clear it to ask for another.
    BS_VALID = 0x1,
    // Set by the collision pass on the next state of a body it has handled;
    // cleared when the state is integrated and when the body falls asleep.
    BS_HANDLED = 0x2,
};

// One complete state of a rigid body. Each body holds two: the current one,
// which the game reads and forces accumulate in, and the next one, which the
// step computes. Invariant of the current state: worldInverseInertia x
// angularMomentum = angularVelocity, and rotation is the matrix of orientation.
// A BodyState also serves as a derivative, whose position, velocity,
// orientation, angularVelocity and angularMomentum hold rates and whose force
// and torque are zero.
struct BodyState {
    // World position of the centre of mass.
    Vector3 position;
    Vector3 velocity;
    // Position correction added at the next integration; cleared when the
    // state becomes current.
    Vector3 displacement;
    // Physics time of the state.
    float time;
    // Force accumulator, world axes.
    Vector3 force;
    // Written by the impulse solver after an impulse.
    float kineticEnergy;
    unsigned stateFlags;
    // Body-to-world rotation.
    Matrix3 rotation;
    Vector3 angularVelocity;
    Vector3 angularMomentum;
    // Torque accumulator, world axes.
    Vector3 torque;
    Quaternion orientation;
    // rotation x body inverse inertia x rotation transposed.
    Matrix3 worldInverseInertia;

    // Zero vectors, time and flags; identity rotation and orientation; zero
    // world inverse inertia.
    void clear();

    // The rates of this state into out, with the definition's inverse mass and
    // body inverse inertia: d position = velocity, d velocity = force / mass,
    // d orientation = 0.5 q(angularVelocity, 0) orientation, and with a torque
    // d angularVelocity = Iw^-1 torque (Iw^-1 from the matrix of orientation)
    // and d angularMomentum = torque. The other fields of out are zeroed.
    void derivative(const BodyDefinition& definition, BodyState& out) const;
    // Multiplies the rate terms (position, velocity, orientation,
    // angularVelocity, angularMomentum) of a derivative by k.
    void scaleDerivative(float k);
    // Adds a derivative: position, velocity, force, orientation,
    // angularVelocity, angularMomentum and torque.
    void addDerivative(const BodyState& d);

    // worldInverseInertia from rotation and the definition.
    void updateWorldInverseInertia(const BodyDefinition& definition);
    // Stores w and sets angularMomentum = inverse(worldInverseInertia) x w;
    // a singular worldInverseInertia gives zero angular momentum.
    void setAngularVelocity(const Vector3& w);
    // rotation transposed x (point - position).
    void worldToLocal(const Vector3& point, Vector3& out) const;
};

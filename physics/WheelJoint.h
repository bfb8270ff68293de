#pragma once

#include "physics/Joint.h"
#include "platform/Vector3.h"

class ContactJoint;
class ResourceRef;
class RigidBody;
class WheelContact;
struct Matrix3;

// One wheel of a car (or animal): a suspension with spring and dampers and a
// tyre, acting between the car body and what the wheel stands on. The wheel
// is a thin touch-only capsule probe hanging along the car's y axis from the
// mount point, attached to the car body; the owner's touch handler offers the
// probe's touches with offerContact, the wheel keeps the one nearest to its
// mount, and applyForces turns it into a suspension force along the wheel's
// up axis and a tyre force in the ground plane on the car's attachment root,
// reversed on the ground's. The world's joint list owns the wheel; the wheel
// owns its probe and its WheelContact. Game thread only.
class WheelJoint : public Joint {
public:
    WheelJoint() = default;
    // Releases the ground link, deletes a tyre contact it still links (one
    // that release did not delete) and releases the probe link; the probe
    // body itself belongs to the world.
    ~WheelJoint() override;

    // Probe length below the mount point.
    float length = 0.0f;
    // Suspension length at which the spring is relaxed.
    float restLength = 0.9f;
    // Longest suspension length that still counts as ground contact.
    float maxLength = 0.9f;
    // Tyre forces act this far above the contact point, wheel y axis.
    float liftOffset = 0.0f;
    // N/m
    float springRate = 800.0f;
    // Damper rates while the suspension lengthens and otherwise.
    float dampingExtend = 200.0f;
    float dampingCompress = 200.0f;
    float friction = 0.0f;
    // Lateral friction / friction.
    float lateralRatio = 1.0f;
    // A touch that would shorten the suspension by more than this in one
    // step is refused.
    float stepLimit = 0.9f;
    // The mount point in wheel-body axes (top of the probe).
    Vector3 referencePoint = {};
    // Velocity of the tread relative to the wheel (spin), wheel-body axes.
    Vector3 surfaceVelocity = {};
    // Force the tyre is asked to transmit, wheel-body axes; cleared with
    // extraForce after every step, whatever the step found.
    Vector3 forceInput = {};
    // Added to the suspension force.
    float extraForce = 0.0f;
    // The probe body.
    TrackedPtr wheelBody;
    // The WheelContact.
    TrackedPtr tyreContact;
    // Surface index of the touched triangle.
    int materialIndex = 0;
    // Friction factor and rolling drag of the touched material; reset to 1
    // and 0 after each step.
    float materialFriction = 1.0f;
    float materialDrag = 0.0f;
    // Squared distance of this step's best touch from the reference point.
    float bestDistance2 = 0.0f;
    // Contact point in the ground body's axes.
    Vector3 groundPoint = {};
    // Contact normal, world axes.
    Vector3 groundNormal = {};
    // The body touched.
    TrackedPtr groundBody;
    // Outputs of the step: contact point in wheel-body axes, tyre force
    // (world axes), suspension length (below maxLength: on the ground),
    // suspension force, length change per second and |damper x change|.
    Vector3 contactPoint = {};
    Vector3 force = {};
    float currentLength = 0.0f;
    float suspensionForce = 0.0f;
    float lengthRate = 0.0f;
    float damperWork = 0.0f;

    // Creates the probe (mass 0.01, capsule along y of half length L/2 and
    // radius 0.05, centre L/2 below mount, touch-only, owned by owner)
    // attached to car, and the tyre contact; sets the defaults and joins the
    // world's joint list. direction is not read (cars pass (0, -1, 0)).
    // Result: 1, or 0 when car is null or the probe cannot be made.
    int setup(const ResourceRef& owner, RigidBody* car, const Vector3& mount,
              const Vector3& direction, float probeLength, float tyreFriction);
    // maxLength is the given value when > 0, else rest; a lift > 0 becomes
    // stepLimit and liftOffset, else stepLimit = rest and liftOffset = 0.
    void setSuspension(float rate, float damping, float rest, float longest, float unused,
                       float lift);
    // Places the probe: its attachment position = position - (L/2) x the
    // attachment rotation's y column as it was before the call; a rotation
    // replaces the attachment's rotation (steering). Null keeps a value.
    void setMountPose(const Vector3* position, const Matrix3* rotation);
    // Null is ignored.
    void setSurfaceVelocity(const Vector3* velocity);
    // forceInput += input; null is ignored.
    void addForceInput(const Vector3* input);
    // Nothing without a tyre contact; lateralRatio = lateral / value when
    // both exceed 0.00001, else 1; the tyre's lateral axis back to (1, 0, 0).
    void setFriction(float value, float lateral);
    // The ground body's point velocity at groundPoint, zero without a ground
    // body; null does nothing.
    void groundVelocity(Vector3* out) const;
    // A touch record (valid during the call only: what is kept is copied).
    // Result: 0 when the probe is neither of its bodies, else 1, whether the
    // touch was taken or not.
    int offerContact(const ContactJoint* record);

    // Deletes the tyre contact, destroys the probe and removes and deletes the
    // joint. Result: 1.
    int release() override;
    // The suspension and tyre forces of the step. Result: 1 when forces were
    // computed, 0 when the wheel had nothing to push.
    int applyForces() override;

    RigidBody* probe() const;
    RigidBody* ground() const;
    WheelContact* tyre() const;

private:
    // Resets the per-step inputs and material values.
    void endStep();
};

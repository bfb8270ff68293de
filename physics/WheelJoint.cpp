/*
 * Simulates a wheel as a distance measurement followed by forces. Between steps offerContact keeps
 * the touch nearest to the mount; applyForces takes its distance as the suspension length, derives
 * the spring and damper force, limits the sideways part, lets the WheelContact compute the tyre
 * friction and pushes the attachment roots of car and ground. bestDistance2 links the two methods:
 * it starts each search at a value that means no touch and is reset once a touch has been used.
 * Each way out of applyForces runs endStep, so forceInput and extraForce have to be given anew for
 * every step.
 */
#include "physics/WheelJoint.h"

#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/ContactJoint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/WheelContact.h"
#include "physics/phys_attachment_root.h"
#include "physics/phys_vector_ops.h"
#include "resources/ResourceRef.h"

#include <cmath>

namespace {

const float PROBE_MASS = 0.01f;
const float PROBE_RADIUS = 0.05f;

// The material of a touch: the ground shape's sub-record of index (a
// triangle's surface, else 0) when the shape has one, else the shape itself;
// null for a ground without a shape.
const CollisionShape* material_of(const RigidBody* ground, int index) {
    BodyDefinition* definition = ground != nullptr ? ground->bodyDefinition() : nullptr;
    const CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    if (shape == nullptr) {
        return nullptr;
    }
    if (index >= 0 && index < shape->materialCount && shape->materials != nullptr) {
        return &shape->materials[index];
    }
    return shape;
}

} // namespace

WheelJoint::~WheelJoint() {
    groundBody.release();
    // tyre() reads through the link, so the delete has to come before the link is released. After
    // release() the link is already empty and the delete gets null.
    delete tyre();
    tyreContact.release();
    wheelBody.release();
}

RigidBody* WheelJoint::probe() const {
    return wheelBody.get<RigidBody>();
}

RigidBody* WheelJoint::ground() const {
    return groundBody.get<RigidBody>();
}

WheelContact* WheelJoint::tyre() const {
    return tyreContact.get<WheelContact>();
}

int WheelJoint::setup(const ResourceRef& owner, RigidBody* car, const Vector3& mount,
                      const Vector3& direction, float probeLength, float tyreFriction) {
    (void)direction;
    if (car == nullptr) {
        return 0;
    }
    float half = 0.5f * probeLength;
    const BodyState& carState = car->state();
    // The body's position is its centre, half a length below the mount. With mount.y = 0.5 and a
    // probeLength of 1 the centre is at y = 0, and referencePoint (0, 0.5, 0) in probe axes is the
    // mount again.
    Vector3 local = {mount.x, mount.y - half, mount.z};
    Vector3 position;
    position.setRotated(carState.rotation, local);
    position.add(carState.position);
    BodyDefinition* definition = phys_world->createDefinition(PROBE_MASS, SHAPE_CAPSULE_Y, half,
                                                              PROBE_RADIUS, 0.0f, nullptr);
    RigidBody* body = phys_world->createAttachedBody(car, definition, position, &carState.rotation);
    if (body == nullptr) {
        // With no body made, nothing else refers to the new definition, so it is destroyed here.
        phys_world->destroyDefinition(definition);
        return 0;
    }
    body->flags |= RB_TOUCHONLY;
    body->owner.assign(owner);
    wheelBody.moveTo(body);

    length = probeLength;
    currentLength = probeLength;
    restLength = 0.9f;
    maxLength = 0.9f;
    liftOffset = 0.0f;
    springRate = 800.0f;
    dampingExtend = 200.0f;
    dampingCompress = 200.0f;
    stepLimit = 0.9f;
    referencePoint.set(0.0f, half, 0.0f);
    // The squared length plus 0.1 stands for no touch yet and also bounds the search: for a length
    // of 1 it is 1.1, so touches up to about 1.049 from the mount can be taken.
    bestDistance2 = probeLength * probeLength + 0.1f;
    friction = tyreFriction;
    lateralRatio = 1.0f;
    materialFriction = 1.0f;
    materialDrag = 0.0f;
    phys_world->addJoint(this);

    WheelContact* contact = new WheelContact;
    contact->lateralAxis.set(1.0f, 0.0f, 0.0f);
    contact->lateralRatio = 1.0f;
    tyreContact.moveTo(contact);
    return 1;
}

void WheelJoint::setSuspension(float rate, float damping, float rest, float longest, float unused,
                               float lift) {
    (void)unused;
    springRate = rate;
    dampingExtend = damping;
    dampingCompress = damping;
    restLength = rest;
    maxLength = longest > 0.0f ? longest : rest;
    if (lift > 0.0f) {
        stepLimit = lift;
        liftOffset = lift;
    } else {
        stepLimit = rest;
        liftOffset = 0.0f;
    }
}

void WheelJoint::setMountPose(const Vector3* position, const Matrix3* rotation) {
    RigidBody* body = probe();
    if (body == nullptr || body->attachment == nullptr) {
        return;
    }
    Attachment& a = *body->attachment;
    if (position != nullptr) {
        // The column has to be read before the rotation is replaced below; when both arguments are
        // given, the offset from mount to centre follows the old rotation.
        Vector3 yColumn;
        a.rotation.getColumn(1, yColumn);
        a.position = *position;
        a.position.addScaled(yColumn, -0.5f * length);
    }
    if (rotation != nullptr) {
        // The attachment holds its rotation as a matrix and as a quaternion, and both must be
        // written together to stay in agreement.
        a.rotation = *rotation;
        a.orientation.setFromMatrix(*rotation);
    }
}

void WheelJoint::setSurfaceVelocity(const Vector3* velocity) {
    if (velocity != nullptr) {
        surfaceVelocity = *velocity;
    }
}

void WheelJoint::addForceInput(const Vector3* input) {
    if (input != nullptr) {
        forceInput.add(*input);
    }
}

void WheelJoint::setFriction(float value, float lateral) {
    WheelContact* contact = tyre();
    if (contact == nullptr) {
        return;
    }
    friction = value;
    // A friction of 0.8 with a lateral 0.6 gives 0.75. The lower bounds keep the division away
    // from zero. Both values reach the tyre only when applyForces copies them into it.
    lateralRatio = value > 0.00001f && lateral > 0.00001f ? lateral / value : 1.0f;
    contact->lateralAxis.set(1.0f, 0.0f, 0.0f);
}

void WheelJoint::groundVelocity(Vector3* out) const {
    if (out == nullptr) {
        return;
    }
    RigidBody* body = ground();
    if (body == nullptr) {
        out->setZero();
        return;
    }
    body->pointVelocity(&groundPoint, *out);
}

int WheelJoint::offerContact(const ContactJoint* record) {
    RigidBody* body = probe();
    if (body == nullptr || record == nullptr) {
        return 0;
    }
    // The probe can be either body of the record, so the points and the other body are picked
    // according to which side it is on.
    bool first = record->firstBody() == body;
    if (!first && record->secondBody() != body) {
        return 0;
    }
    const Vector3& wheelPoint = first ? record->pointA : record->pointB;
    float d2 = phys_dot(phys_sub(referencePoint, wheelPoint), phys_sub(referencePoint, wheelPoint));
    // currentLength is still the length of the last step here. At 0.8 with a stepLimit of 0.3, a
    // touch at distance 0.4 would shorten the suspension by 0.4 and is refused. Of two touches at
    // the same distance the first one stays.
    if (currentLength - std::sqrt(d2) > stepLimit || d2 >= bestDistance2) {
        return 1;
    }
    bestDistance2 = d2;
    RigidBody* other = first ? record->secondBody() : record->firstBody();
    groundBody.moveTo(other);
    groundPoint = first ? record->pointB : record->pointA;
    groundNormal = record->normal;
    materialIndex = record->triangle != nullptr ? record->surface : 0;
    if (const CollisionShape* material = material_of(other, materialIndex)) {
        materialFriction = material->friction;
        materialDrag = material->surfaceDrag;
    }
    return 1;
}

int WheelJoint::release() {
    delete tyre();
    phys_world->destroyBody(probe());
    // This call comes last because it deletes the joint; the probe and the tyre are reached
    // through its links and have to be gone before.
    phys_world->removeJoint(this);
    return 1;
}

// surfaceVelocity is not reset, so the tread keeps its speed until a new one is set.
void WheelJoint::endStep() {
    materialFriction = 1.0f;
    materialDrag = 0.0f;
    forceInput.setZero();
    extraForce = 0.0f;
}

int WheelJoint::applyForces() {
    RigidBody* wheel = probe();
    RigidBody* groundSide = ground();
    // Inputs are cleared on every way out: what the car asks for in a step
    // it cannot act on must not pile up until a later one.
    if (wheel == nullptr || groundSide == nullptr) {
        endStep();
        return 0;
    }
    force.setZero();
    damperWork = 0.0f;
    if ((wheel->flags & RB_ASLEEP) != 0) {
        endStep();
        return 0;
    }
    // bestDistance2 still at its reset value means no touch was offered this
    // step; that must read as no contact even when maxLength reaches past it.
    if (bestDistance2 >= std::fmin(maxLength * maxLength, length * length + 0.1f)) {
        // In the air the suspension counts as fully extended, so the landing step measures its
        // length change from maxLength.
        currentLength = maxLength;
        suspensionForce = 0.0f;
        lengthRate = 0.0f;
        endStep();
        return 0;
    }
    float old = currentLength;
    // Going from 0.50 to 0.45 in a step of 0.02 s gives a change of -0.05 and a lengthRate of
    // -2.5. The reset of bestDistance2 opens the search for the next step.
    currentLength = std::sqrt(bestDistance2);
    bestDistance2 = length * length + 0.1f;
    float change = currentLength - old;
    lengthRate = change / phys_world->dt;
    // Only the distance of the touch is used: the contact point is placed straight below the mount
    // along the wheel's y axis, not where the touch was reported.
    contactPoint = referencePoint;
    contactPoint.y -= currentLength;

    Vector3 vW;
    wheel->pointVelocity(&contactPoint, vW);
    Vector3 vG;
    groundSide->pointVelocity(&groundPoint, vG);
    Vector3 rel = phys_sub(vW, vG);
    const Matrix3& rotation = wheel->state().rotation;
    Vector3 up;
    rotation.getColumn(1, up);
    // A ground normal pointing against the wheel's up axis, as when the car lies on its roof,
    // cannot carry the wheel.
    if (phys_dot(groundNormal, up) < 0.0f) {
        suspensionForce = 0.0f;
        endStep();
        return 0;
    }

    float damperRate = lengthRate > 0.0f ? dampingExtend : dampingCompress;
    float damper = (lengthRate + phys_dot(groundNormal, rel)) * damperRate;
    // Positive s pushes the car up. With restLength 0.9, currentLength 0.7 and springRate 800 the
    // spring term is -160; a summed speed of -0.5 at a damper rate of 200 adds -100, so s is 260
    // plus extraForce.
    float s = extraForce - ((currentLength - restLength) * springRate + damper);
    suspensionForce = s;
    damperWork = std::fabs(damper * change);
    // At S = 0 (also -0) the wheel carries nothing: the cone's rescaling
    // below would divide by it.
    if (!(s > 0.0f)) {
        suspensionForce = 0.0f;
        endStep();
        return 0;
    }

    Vector3 f = phys_scaled(up, s);
    if (phys_dot(forceInput, forceInput) > 0.0001f) {
        Vector3 fw;
        fw.setRotated(rotation, forceInput);
        // Only the part of the requested force in the ground plane counts, and it enters reversed:
        // with normal (0, 1, 0) and fw (10, 5, 0), f loses (10, 0, 0).
        f = phys_sub(f, phys_sub(fw, phys_scaled(groundNormal, phys_dot(groundNormal, fw))));
    }
    if (phys_dot(f, f) <= 0.00001f) {
        endStep();
        return 1;
    }

    float k = materialFriction;
    Vector3 fn = phys_scaled(groundNormal, phys_dot(up, groundNormal) * s);
    Vector3 ft = phys_sub(f, fn);
    float fnSq = phys_dot(fn, fn);
    float ftSq = phys_dot(ft, ft);
    // Friction cone: with a normal part of 100 and k * friction = 0.8, a tangential part of 160 is
    // halved to 80. ftSq is above a value that cannot be negative, so its root is not zero. The
    // last factor is 1 when up and the normal coincide and changes with the slope.
    if (fnSq * (k * friction) * (k * friction) < ftSq) {
        ft.scale(k * friction * std::sqrt(fnSq) / std::sqrt(ftSq));
        Vector3 cut = fn;
        cut.add(ft);
        f = phys_scaled(cut, phys_dot(cut, up) / s);
    }

    WheelContact* contact = tyre();
    if (contact != nullptr) {
        contact->normal = groundNormal;
        contact->bodyA.moveTo(wheel);
        contact->bodyB.moveTo(groundSide);
        contact->pointA = contactPoint;
        contact->pointA.y += liftOffset;
        contact->pointB = groundPoint;
        contact->treadVelocity.setZero();
        // Rolling drag gets its own call, with the normal force alone and no tread velocity, so it
        // works against the car's motion and not against the wheel's spin. The second call
        // overwrites frictionForce, so force does not include the drag.
        if (materialDrag != 0.0f) {
            contact->inputForce = fn;
            contact->frictionLimit = materialDrag;
            contact->lateralRatio = 1.0f;
            contact->apply();
        }
        Vector3 treadLocal = surfaceVelocity;
        treadLocal.y += lengthRate;
        Vector3 tread;
        tread.setRotated(rotation, treadLocal);
        Vector3 saved = wheel->state().velocity;
        // The tread velocity is added to the probe's state for the duration of the call only.
        // Without restoring the saved value, spin and suspension travel would stay in the probe as
        // real motion.
        wheel->state().velocity.add(tread);
        contact->treadVelocity = tread;
        contact->inputForce = f;
        contact->frictionLimit = materialFriction * friction;
        contact->lateralRatio = lateralRatio;
        contact->apply();
        force = phys_scaled(groundNormal, phys_dot(f, groundNormal));
        force.add(contact->frictionForce);
        wheel->state().velocity = saved;
        contact->treadVelocity.setZero();
    }

    Vector3 rootPoint;
    RigidBody* root = phys_attachment_root(wheel, contactPoint, rootPoint);
    // A sleeping car root is left asleep and gets no force, whereas a sleeping ground body with
    // mass is woken further down.
    if ((root->flags & RB_ASLEEP) != 0) {
        endStep();
        return 0;
    }
    root->addForceAtLocalPoint(f, &rootPoint);
    root->otherState().stateFlags &= ~BS_VALID;

    Vector3 groundRootPoint;
    RigidBody* groundRoot = phys_attachment_root(groundSide, groundPoint, groundRootPoint);
    // Ground without mass takes no reaction force; anything else gets the exact opposite of f, at
    // its own root.
    if (!BodyDefinition::isMassless(groundRoot->bodyDefinition())) {
        groundRoot->addForceAtLocalPoint(phys_scaled(f, -1.0f), &groundRootPoint);
        groundRoot->otherState().stateFlags &= ~BS_VALID;
        if ((groundRoot->flags & RB_ASLEEP) != 0) {
            groundRoot->wake();
        }
    }
    endStep();
    return 1;
}

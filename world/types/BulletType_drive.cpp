// A bullet's guidance and its forces in each physics sub-step.
#include "physics/BodyState.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "world/GameRef.h"
#include "world/types/BulletType.h"
#include "world/types/world_body_of.h"

#include <cmath>

namespace {

// The third steering input while a target is seen.
constexpr float kSeenInput = 0.1f;
// Below this squared length a push or a torque is nothing.
constexpr float kNegligible = 1e-6f;

float length_sq(const Vector3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The steering inputs toward the target: zero without an answer to getPos;
// a target outside the guidance angle is let go for good.
void guide(const BulletType& type, BulletInstance* bullet, RigidBody* body) {
    if (type.guidanceAngle <= 0.0f) {
        return;
    }
    Vector3 aim;
    if (GameRef::getPos(bullet->target, aim) == 0) {
        bullet->steering[0] = 0.0f;
        bullet->steering[1] = 0.0f;
        bullet->steering[2] = 0.0f;
        return;
    }
    const BodyState& state = body->state();
    aim.addScaled(state.position, -1.0f);
    Vector3 local;
    local.setInverseRotated(state.rotation, aim);
    Ypr angles;
    angles.setFromDirection(local);
    if (std::fabs(angles.yaw) > type.guidanceAngle ||
        std::fabs(angles.pitch) > type.guidanceAngle) {
        bullet->target.release();
        angles.yaw = 0.0f;
        angles.pitch = 0.0f;
    }
    bullet->steering[0] = angles.pitch;
    bullet->steering[1] = angles.yaw;
    bullet->steering[2] = kSeenInput;
}

// The sideways part of the velocity, pulled down by the side damping.
void damp_sideways(float damping, RigidBody* body) {
    const BodyState& state = body->state();
    Vector3 forward;
    state.rotation.getColumn(2, forward);
    forward.scale(-1.0f);
    Vector3 across = state.velocity;
    across.addScaled(forward, -dot(state.velocity, forward));
    across.scale(damping);
    body->addForceAtLocalPoint(across, nullptr);
}

void steer(const BulletType& type, const BulletInstance* bullet, RigidBody* body) {
    const float* factors = type.steeringFactors;
    float scale = length_sq(body->state().velocity) * factors[1] + factors[0];
    Vector3 turn = {type.torque.x * bullet->steering[0], type.torque.y * bullet->steering[1],
                    type.torque.z * bullet->steering[2]};
    turn.scale(scale);
    float length = turn.length();
    if (length > factors[2] && length > 0.0f) {
        turn.scale(factors[2] / length);
    }
    body->addLocalTorque(turn);
}

} // namespace

void BulletType::control(NativeInstance* record, float dt) {
    (void)dt;
    auto* bullet = static_cast<BulletInstance*>(record);
    if (RigidBody* body = world_body_of(bullet->physics)) {
        guide(*this, bullet, body);
    }
}

void BulletType::drive(NativeInstance* record, float dt) {
    (void)dt;
    auto* bullet = static_cast<BulletInstance*>(record);
    RigidBody* body = world_body_of(bullet->physics);
    if (body == nullptr) {
        return;
    }
    guide(*this, bullet, body);
    wing.apply(body);
    if (sideDamping < 0.0f) {
        damp_sideways(sideDamping, body);
    }
    // The push is a force over the running step: about acceleration / mass
    // of velocity per sub-step, whatever its length.
    float step = phys_world->dt;
    if (length_sq(acceleration) > kNegligible && step > 0.0f) {
        Vector3 push;
        push.setScaled(acceleration, bullet->forceScale / step);
        body->addLocalForceAtOffset(push, nullptr);
    }
    if (length_sq(torque) > kNegligible) {
        steer(*this, bullet, body);
    }
}

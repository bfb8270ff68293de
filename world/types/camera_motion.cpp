// The camera's motion: the control pass turns the controller's axes into a
// steering force and torque, the drive pass (each physics sub-step) pulls
// the body toward its follow point and turns it toward its look point, and
// the animate pass aims the view itself.
#include "physics/BodyState.h"
#include "physics/RigidBody.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_token.h"
#include "resources/CameraTypeResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/Resource.h"
#include "resources/res_types.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/CameraInstance.h"
#include "world/types/CameraType.h"

#include <cmath>

namespace {

// getInfo of a controller: a token of the float that holds axis k.
constexpr int INFO_AXIS_VALUE = 67;
// Twice the angle, in degrees, under which a 5 m half-width is seen.
constexpr float AUTO_AOV_SCALE = 114.59155f;
constexpr float AUTO_AOV_MIN = 7.0f;
constexpr float AUTO_AOV_MAX = 120.0f;
// How far ahead of a moving look target the camera aims (seconds).
constexpr float LOOK_LEAD = 0.35f;
// The pitch circling settles at, radians.
constexpr float CIRCLE_PITCH = -0.3f;

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 minus(const Vector3& a, const Vector3& b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float axis(ResourceRef& controller, int k) {
    int32_t token = world_game.getInfo(controller, INFO_AXIS_VALUE, k);
    const auto* value = static_cast<const float*>(sys_token_get(token, TOKEN_AXIS_VALUE));
    return value != nullptr ? *value : 0.0f;
}

// A force or torque was added to body: the next state must be integrated
// again and the body must be awake to move.
void pushed(RigidBody* body) {
    body->otherState().stateFlags &= ~static_cast<unsigned>(BS_VALID);
    body->wakeRoot();
}

enum class Frame { YAW_ONLY, FULL };

// The point offset designates on target, and its velocity: a game object's
// place plus offset (at rest); a body's point at offset in its frame (only
// its yaw turning offset with YAW_ONLY); else offset as a world point.
void target_point(ResourceRef& target, const Vector3& offset, Frame frame, Vector3& point,
                  Vector3& velocity) {
    velocity.setZero();
    Resource* record = target.getResource();
    if (record != nullptr && record->type == UC_IGAME) {
        GameRef::getPos(target, point);
        point.add(offset);
        return;
    }
    PhysicsInstanceData* data = PhysicsRef::acquireBody(target);
    auto* body = data != nullptr ? data->body.get<RigidBody>() : nullptr;
    if (body == nullptr) {
        point = offset;
        return;
    }
    body->pointVelocity(&offset, velocity);
    if (frame == Frame::FULL) {
        body->localToWorld(&offset, point);
        return;
    }
    Ypr angles;
    angles.setFromMatrix(body->rotation());
    angles.pitch = 0.0f;
    angles.roll = 0.0f;
    Matrix3 yaw;
    yaw.setFromYpr(angles);
    point.setRotated(yaw, offset);
    point.add(body->state().position);
}

// Drive steps 6: turns the body toward the look point.
void aim(CameraInstance* camera, RigidBody* body) {
    Vector3 point;
    Vector3 velocity;
    target_point(camera->lookTarget, camera->lookOffset, Frame::YAW_ONLY, point, velocity);
    point.addScaled(velocity, LOOK_LEAD);
    Vector3 anchor;
    body->localToWorld(&camera->lookAnchor, anchor);
    Vector3 d = minus(point, anchor);
    camera->lookDistance = d.length();
    // A look point at the anchor gives no direction to turn to.
    if (camera->lookDistance > 0.0f) {
        Vector3 n;
        n.setScaled(d, 1.0f / camera->lookDistance);
        const Matrix3& r = body->rotation();
        Vector3 forward = {-r.m[0][2], -r.m[1][2], -r.m[2][2]};
        Vector3 e;
        e.setScaled(minus(n, forward), camera->torqueGain);
        Vector3 torque;
        torque.setCross(forward, e);
        if (dot(torque, torque) > 0.00000001f) {
            body->addTorque(torque);
            pushed(body);
        }
    }
    if ((camera->cameraFlags & CAMERA_AUTO_AOV) != 0) {
        float angle = std::atan2(5.0f, camera->lookDistance) * AUTO_AOV_SCALE;
        camera->targetAngleOfView = std::fmax(AUTO_AOV_MIN, std::fmin(AUTO_AOV_MAX, angle));
    }
}

// Drive step 7: pulls the body toward the follow point.
void follow(CameraInstance* camera, const CameraType* type, RigidBody* body) {
    Vector3 point;
    Vector3 velocity;
    target_point(camera->followTarget, camera->followOffset, Frame::FULL, point, velocity);
    if (camera->followDistance < 0.0f) {
        return;
    }
    if ((camera->cameraFlags & CAMERA_CIRCLING) != 0) {
        Ypr angles;
        angles.setFromMatrix(body->rotation());
        float e = CIRCLE_PITCH - angles.pitch;
        if (std::fabs(e) > 0.01f) {
            body->addForceAtOffset(Vector3{0.0f, -e, 0.0f}, nullptr);
            pushed(body);
        }
    }
    if (!(camera->followDistance > 0.0f)) {
        return;
    }
    Vector3 centre;
    Vector3 centreVelocity;
    body->localToWorld(&camera->followAnchor, centre);
    body->pointVelocity(&camera->followAnchor, centreVelocity);
    Vector3 d = minus(point, centre);
    Vector3 dv = minus(velocity, centreVelocity);
    if (dot(d, d) <= 0.0001f) {
        return;
    }
    float distance = d.length();
    Vector3 n;
    n.setScaled(d, 1.0f / distance);
    Vector3 force;
    force.setScaled(n, (distance - camera->followDistance) * camera->forceGain +
                           dot(n, dv) * camera->damping);
    float length = force.length();
    if (length > type->maxForce) {
        force.scale(type->maxForce / length);
    }
    const Vector3& v = body->state().velocity;
    Vector3 across = v;
    across.addScaled(n, -dot(n, v));
    force.addScaled(across, camera->perpDamping);
    if (dot(force, force) > 0.0001f) {
        body->addForceAtLocalPoint(force, nullptr);
        pushed(body);
    }
}

// Stops a body that should not move: the world force -v.
void brake(RigidBody* body) {
    Vector3 v = body->state().velocity;
    if (dot(v, v) > 0.001f) {
        v.scale(-1.0f);
        body->addForceAtLocalPoint(v, nullptr);
        pushed(body);
    }
}

// A target whose world tree is not the body's is let go.
void keep_in_tree(ResourceRef& target, uint32_t root) {
    if (target.getResource() != nullptr && target.getWorldTreeRoot(nullptr) != root) {
        target.release();
    }
}

} // namespace

CameraTypeData* CameraType::viewData(CameraInstance* camera) {
    Resource* type = camera->renderType.getResource();
    if (type == nullptr || type->type != UC_TRCAMERA) {
        return nullptr;
    }
    return static_cast<CameraTypeData*>(
        camera->renderType.acquire(ACQ_SELF | ACQ_EXACT, 1.0f, 0.0f, 0.0f));
}

void CameraType::control(NativeInstance* record, float dt) {
    auto* camera = static_cast<CameraInstance*>(record);
    ResourceRef& c = camera->controller;
    if ((camera->cameraFlags & CAMERA_FREE_FLIGHT) != 0) {
        camera->steeringForce.set(-2.0f * axis(c, 4), 2.0f * axis(c, 5),
                                  -2.0f * axis(c, 6) + 200.0f * axis(c, 10));
        camera->steeringForce.scale(3.0f);
        camera->steeringTorque.set(0.5f * axis(c, 2) - 20.0f * axis(c, 8),
                                   0.5f * axis(c, 1) - 20.0f * axis(c, 7), 0.5f * axis(c, 3));
        if (dt > 0.0f) {
            camera->steeringTorque.scale(0.001f / dt);
        }
        camera->targetAngleOfView *= 1.0f + 0.5f * axis(c, 11);
    } else if (c.getResource() != nullptr) {
        camera->steeringTorque.setZero();
        camera->steeringForce.set(-400.0f * axis(c, 7), 400.0f * axis(c, 8), 0.0f);
        camera->followDistance *= 1.0f + 10.0f * axis(c, 10);
        if (!(camera->followDistance >= 0.1f)) {
            camera->followDistance = 0.1f;
        } else if (camera->followDistance > 10.0f) {
            camera->followDistance = 10.0f;
        }
    } else {
        camera->steeringForce.setZero();
        camera->steeringTorque.setZero();
    }
    camera->angleOfView +=
        dt * camera->angleOfViewRate * (camera->targetAngleOfView - camera->angleOfView);
    camera->steeringTorque.scale(camera->angleOfView * 0.011111111f);
}

void CameraType::drive(NativeInstance* record, float dt) {
    (void)dt;
    auto* camera = static_cast<CameraInstance*>(record);
    if (RigidBody* body = bodyOf(camera)) {
        driveBody(camera, body);
    }
    if (CameraTypeData* data = viewData(camera)) {
        data->aov = camera->angleOfView;
        data->nearPlane = camera->nearPlane * 10.0f;
        data->farPlane = camera->farPlane * 10.0f;
    }
}

void CameraType::driveBody(CameraInstance* camera, RigidBody* body) {
    float t = -0.3f * body->rotation().m[1][0];
    if (t * t > 0.000001f) {
        body->addLocalTorque(Vector3{0.0f, 0.0f, t});
        pushed(body);
    }
    const Vector3& f = camera->steeringForce;
    const Vector3& tq = camera->steeringTorque;
    if (dot(f, f) > 0.0001f || dot(tq, tq) > 0.0000001f) {
        body->addLocalForceAtLocalPoint(f, nullptr);
        body->addLocalTorque(tq);
        pushed(body);
    }
    if ((camera->cameraFlags & CAMERA_FREE_FLIGHT) != 0) {
        brake(body);
        return;
    }
    if (camera->followDistance > 0.0f) {
        uint32_t root = camera->body.getWorldTreeRoot(nullptr);
        keep_in_tree(camera->lookTarget, root);
        if (camera->followTarget.getResource() == nullptr) {
            camera->followDistance = 0.0f;
        } else {
            keep_in_tree(camera->followTarget, root);
        }
    }
    if (dot(camera->circleForce, camera->circleForce) > 0.0000001f) {
        body->addLocalForceAtLocalPoint(camera->circleForce, nullptr);
        pushed(body);
    }
    if (!(camera->followDistance > 0.0f)) {
        brake(body);
    }
    if (camera->lookTarget.getResource() != nullptr) {
        aim(camera, body);
    }
    if (camera->followTarget.getResource() != nullptr) {
        follow(camera, this, body);
    }
}

void CameraType::animate(NativeInstance* record, float dt) {
    (void)dt;
    auto* camera = static_cast<CameraInstance*>(record);
    RigidBody* body = camera->lookTarget.getResource() != nullptr ? bodyOf(camera) : nullptr;
    if (body == nullptr) {
        return;
    }
    Vector3 point;
    Vector3 velocity;
    target_point(camera->lookTarget, camera->lookOffset, Frame::FULL, point, velocity);
    const Vector3 position = body->state().position;
    Ypr angles;
    angles.setFromDirection(minus(point, position));
    angles.pitch += 0.2f;
    ResourceRef detached;
    RenderRef::setBoneMatrixYpr(camera->view, RenderRef::getBoneId(camera->view, "bone00"),
                                &detached, &position, &angles);
}

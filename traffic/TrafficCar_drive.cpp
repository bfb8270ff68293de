// Placing a traffic car on its path and steering its game object.
#include "traffic/CarContainer.h"
#include "traffic/TrafficCar.h"
#include "traffic/traffic_car_object.h"
#include "traffic/traffic_statistics.h"

#include "world/GameWorld.h"

#include "resources/InstanceResource.h"

#include "platform/Matrix3.h"
#include "platform/Ypr.h"
#include "platform/sys_token.h"

#include <cmath>

namespace {

// The object's bound while a traffic car drives it: a sphere of this radius.
constexpr float kBoundRadius = 3.0f;
// The smoothed pitch follows the acceleration's by this fraction per drive.
constexpr float kPitchSmoothing = 0.1f;
constexpr int kCommandEvent = 16;

// The horizontal unit vector from a to (x, z); (0, 0, 0) when they meet.
Vector3 horizontal_unit(const Vector3& a, float x, float z) {
    Vector3 d{x - a.x, 0.0f, z - a.z};
    d.normalize();
    return d;
}

void command(ResourceRef& object, const char* text) {
    world_game.sendTextEvent(object, nullptr, kCommandEvent, text, nullptr);
}

} // namespace

void TrafficCar::place(float dt) {
    // The new front point is compared with frontPoint, which still holds the last placement until
    // it is overwritten below.
    Vector3 front = current.pointAt(distance, lateralOffset);
    float mx = front.x - frontPoint.x;
    float mz = front.z - frontPoint.z;
    float h = std::sqrt(mx * mx + mz * mz);
    // The limit shrinks as dt grows: with an axle distance of 3 it is 3 m at dt 0 and 2 m at dt
    // 0.5.
    if (h < axleDistance / (dt + 1.0f)) {
        // A short move: the rear point is dragged along behind the front.
        float ux = rearX - frontPoint.x;
        float uz = rearZ - frontPoint.z;
        float ul = std::sqrt(ux * ux + uz * uz);
        if (ul > 0.00001f) {
            ux /= ul;
            uz /= ul;
        }
        float j = h > 0.0f ? (ux * mx + uz * mz) / h : 0.0f;
        // Solves for l, the distance from the old front point along the old body line at which the
        // rear is axleDistance from the new front. With axle distance 3 and 1 m straight ahead, j
        // is -1, root is 9 and l is 2: 2 m behind the old front, 3 m behind the new one.
        float root = h * h * j * j + axleDistance * axleDistance - h * h;
        float l = h * j + (root > 0.0f ? std::sqrt(root) : 0.0f);
        rearX = frontPoint.x + l * ux;
        rearZ = frontPoint.z + l * uz;
    } else {
        // A long move: the rear point is put on the path behind the front.
        float behind = distance + axleDistance;
        float length = current.length();
        Vector3 rear;
        if (behind > length && previous.element != nullptr) {
            rear = previous.pointAt(behind - length, lateralOffset);
        } else {
            rear = current.pointAt(behind, lateralOffset);
        }
        rearX = rear.x;
        rearZ = rear.z;
    }
    frontPoint = front;
    Vector3 back = horizontal_unit(frontPoint, rearX, rearZ);
    // With both points in one place there is no body line, so the path gives it; directionAt
    // already points backwards, as back must.
    if (back.x == 0.0f && back.z == 0.0f) {
        back = current.directionAt(distance);
        back.y = 0.0f;
        back.normalize();
    }
    // Sets the horizontal spacing to exactly axleDistance again, whichever way the rear point was
    // found.
    rearX = frontPoint.x + back.x * axleDistance;
    rearZ = frontPoint.z + back.z * axleDistance;
    if (CarContainer* container = CarContainer::current()) {
        placementTime = container->clock;
    }
    Resource* record = object.getResource();
    if (record != nullptr && record->isInstance()) {
        Bound& bound = static_cast<InstanceResource*>(record)->bound;
        bound.mode = BOUND_SPHERE;
        // The sphere sits midway between the axles at the front point's height; its radius goes
        // into the x of the extent.
        bound.center = {frontPoint.x + back.x * axleDistance * 0.5f, frontPoint.y,
                        frontPoint.z + back.z * axleDistance * 0.5f};
        bound.extent = {kBoundRadius, 0.0f, 0.0f};
    }
}

void TrafficCar::driveObject() {
    CarContainer* container = CarContainer::current();
    if (list == nullptr || container == nullptr || !(objectTime < container->clock)) {
        return;
    }
    float dt = container->clock - objectTime;
    objectTime = container->clock;
    // The car must move before it is placed. advance checks its own time, so a car already brought
    // up to date at this clock does not move twice.
    advance();
    bool shown = object.getResource() != nullptr;
    if (shown && extentsRead == 0) {
        // Set before the questions, so an object that does not answer is not asked again on the
        // next drive and the car keeps its present measures.
        extentsRead = 1;
        Vector3 axle{axleDistance, 0.0f, 0.0f};
        int token = sys_token_of(&axle, TOKEN_VECTOR);
        int axleAnswer = world_game.getInfo(object, TRAFFIC_INFO_AXLE, token);
        sys_token_drop(&axle);
        if (axleAnswer != 0) {
            axleDistance = axle.x;
        }
        Vector3 box[2] = {};
        token = sys_token_of(box, TOKEN_VECTOR);
        int boxAnswer = world_game.getInfo(object, TRAFFIC_INFO_BOX, token);
        sys_token_drop(box);
        if (axleAnswer != 0 && boxAnswer != 0) {
            // The box is measured from midway between the axles with the front at negative z,
            // while the extents count from the front axle. With z from -2.5 to 2.3 and an axle
            // distance of 3, the front extent is 1.0 and the rear extent 3.8.
            frontExtent = -box[0].z - axleDistance / 2.0f;
            rearExtent = axleDistance / 2.0f + box[1].z;
            halfWidth = std::fmax(-box[0].x, box[1].x);
        }
    }
    place(dt);
    if (!shown || object.getResource() == nullptr) {
        return;
    }

    // The rear point's height from the road under it.
    float rearY = frontPoint.y;
    // Just after a change of element the rear may still be over the previous path. If neither path
    // accepts the point, the car is laid level at the front point's height.
    if (!current.heightAt(rearX, rearZ, &rearY) &&
        (previous.element == nullptr || !previous.heightAt(rearX, rearZ, &rearY))) {
        rearY = frontPoint.y;
    }
    Vector3 back{rearX - frontPoint.x, rearY - frontPoint.y, rearZ - frontPoint.z};
    back.normalize();
    // The side vector has no height, so the body follows the slope lengthwise but does not lean
    // sideways.
    Vector3 side{back.z, 0.0f, -back.x};
    side.normalize();
    Vector3 up;
    up.setCross(back, side);
    Vector3 centre = frontPoint;
    centre.addScaled(back, axleDistance / 2.0f);
    // The body's axes are the columns: x the side, y up, z the back.
    Matrix3 rotation{};
    const Vector3* axes[3] = {&side, &up, &back};
    for (int c = 0; c < 3; ++c) {
        rotation.m[0][c] = axes[c]->x;
        rotation.m[1][c] = axes[c]->y;
        rotation.m[2][c] = axes[c]->z;
    }
    Ypr pose;
    pose.setFromMatrix(rotation);

    // With the default factor and limit, braking at 8 gives -0.08, cut to -0.06. From 0 the
    // smoothed pitch then goes to -0.006 and -0.0114, by drives and not by time.
    float pitch = currentAcceleration * pitchFactor;
    if (std::fabs(pitch) > pitchLimit) {
        pitch = pitch > 0.0f ? pitchLimit : -pitchLimit;
    }
    smoothedPitch += (pitch - smoothedPitch) * kPitchSmoothing;
    traffic_recreate(object, centre, pose.yaw, pose.pitch + smoothedPitch, pose.roll);

    char text[192];
    // back points against travel, hence the negative speed; its height part makes the velocity
    // follow the slope.
    traffic_format(text, int(sizeof(text)), "setvel %.3f,%.3f,%.3f,%.3f,%.3f,%.3f",
                   double(-speed * back.x), double(-speed * back.y), double(-speed * back.z), 0.0,
                   0.0, 0.0);
    command(object, text);
    // The path direction and the body's z axis both point against travel, so their angles can be
    // compared directly.
    Vector3 along = current.directionAt(distance);
    float steer = traffic_steer_angle(std::atan2(along.x, along.z), pose.yaw);
    traffic_format(text, int(sizeof(text)), "setsteer %.2f", double(steer));
    command(object, text);
    // The wheels turn by the way driven since the last drive, taken at the present speed: 0.05 s
    // at 10 gives -0.500.
    traffic_format(text, int(sizeof(text)), "addroll %.3f", double(-(dt * speed)));
    command(object, text);
    traffic_format(text, int(sizeof(text)), "setpitch %.3f", double(smoothedPitch));
    command(object, text);
}

void TrafficCar::parkObject() {
    CarContainer* container = CarContainer::current();
    if (container == nullptr || object.getResource() == nullptr) {
        return;
    }
    objectTime = container->clock;
    // The object is handed over while the car still refers to it; only then is the reference let
    // go.
    container->parkCarObject(carType.id(), object);
    object.release();
    // The count of shown cars is kept from falling below 0.
    if (traffic_shown_cars() > 0) {
        --traffic_shown_cars();
    }
    ++traffic_parks();
}

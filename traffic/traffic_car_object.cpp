/*
 * Turns traffic car state into what its game object takes: a steering angle, formatted text, a
 * driver token and a re-creation pack.
 */
#include "traffic/traffic_car_object.h"

#include "traffic/TrafficCar.h"

#include "world/GameRef.h"
#include "world/GameWorld.h"

#include "platform/ArgPack.h"
#include "platform/sys_token.h"

#include <cstdarg>
#include <cstdio>

float traffic_steer_angle(float pathAngle, float yaw) {
    constexpr float kPi = 3.1415927f;
    constexpr float kTwoPi = 6.2831855f;
    // Path angle 3 and yaw -3 differ by 6; one turn less is about -0.283, doubled to -0.566. A
    // single turn suffices while the difference stays within three half turns.
    float steer = pathAngle - yaw;
    if (steer > kPi) {
        steer -= kTwoPi;
    } else if (steer < -kPi) {
        steer += kTwoPi;
    }
    return 2.0f * steer;
}

void traffic_format(char* target, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(target, size_t(size), format, args);
    va_end(args);
}

void traffic_tell_driver(ResourceRef& object, TrafficCar* car) {
    int cell = car != nullptr ? car->identifier() : 0;
    int token = sys_token_of(&cell, TOKEN_TRAFFIC_DRIVER_CELL);
    world_game.getInfo(object, TRAFFIC_INFO_DRIVER, token);
    // The token names a local cell, so it must be dropped before the function returns.
    sys_token_drop(&cell);
}

void traffic_recreate(ResourceRef& object, const Vector3& position, float yaw, float pitch,
                      float roll) {
    ArgPack pack;
    pack.build("ffffff", double(position.x), double(position.y), double(position.z), double(yaw),
               double(pitch), double(roll));
    GameRef::reCreate(object, &pack);
}

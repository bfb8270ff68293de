#pragma once

#include "platform/Vector3.h"

#include <cstdint>

class ResourceRef;
class TrafficCar;

// How a traffic car talks to its game object (a car of its car type).

// getInfo codes of a car object.
enum TrafficCarInfo {
    // Binds the object's traffic driver: the argument is the token
    // (TOKEN_TRAFFIC_DRIVER_CELL) of a cell holding a car identifier, 0 in
    // the cell for no driver; argument 0 asks the identifier only.
    TRAFFIC_INFO_DRIVER = 56,
    TRAFFIC_INFO_COLOUR = 60, // the argument is the colour (ARGB)
    // The axle distance into the x of the Vector3 the argument's token
    // (TOKEN_VECTOR) names.
    TRAFFIC_INFO_AXLE = 64,
    // The body's box into the two Vector3 (minimum, maximum corner) the
    // argument's token (TOKEN_VECTOR) names.
    TRAFFIC_INFO_BOX = 65,
};

// The steering command's angle: twice the angle from the body's yaw to the
// path's direction angle, brought into -pi..pi by one turn.
float traffic_steer_angle(float pathAngle, float yaw);

// Writes a traffic car's text (its creation text and commands) into target:
// the C library's conversions, which round the last digit shown ("%.2f" of
// 0.566 is "0.57"), unlike the system's own text engine, which truncates.
void traffic_format(char* target, int size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Tells object its traffic driver: car, or none when null.
void traffic_tell_driver(ResourceRef& object, TrafficCar* car);
// Re-creates object in place ("ffffff": position, yaw, pitch, roll).
void traffic_recreate(ResourceRef& object, const Vector3& position, float yaw, float pitch,
                      float roll);

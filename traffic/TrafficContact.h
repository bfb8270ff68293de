#pragma once

#include "resources/ResourceRef.h"

#include "platform/Vector3.h"

class MessageReceiver;
struct TrafficObstacle;

// An obstacle's contact with one network element: linked into the element's
// contact list (previous, next) and into its obstacle's own list. distance is
// the obstacle's place on the element's path, -1 when it lies off the path;
// speed is its speed along the path, in the direction of travel.
struct TrafficContact {
    TrafficContact* previous = nullptr;
    TrafficContact* next = nullptr;
    TrafficContact* nextOfObstacle = nullptr;
    MessageReceiver* element = nullptr;
    float distance = -1.0f;
    Vector3 position{};
    float speed = 0.0f;
    Vector3 velocity{};
    float radius = 0.0f;
};

// A moving object that traffic cars brake for (a player's or a computer
// driver's car), with the contacts of this collision pass.
struct TrafficObstacle {
    TrafficObstacle* next = nullptr;
    ResourceRef object;
    TrafficContact* firstContact = nullptr;
};

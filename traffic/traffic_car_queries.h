#pragma once

#include "traffic/TrafficCar.h"
#include "traffic/traffic_messages.h"

// What the network elements ask of a car, through its messages.

// The car's length on a track (41); 5 when it does not answer.
inline int traffic_car_length(TrafficCar* car) {
    int length = 0;
    return car->message(TRAFFIC_MSG_LENGTH, &length) != 0 ? length : 5;
}

// The car's time to its stop point (42) into *time; false when it does not
// report one.
inline bool traffic_car_time(TrafficCar* car, float* time) {
    return car->message(TRAFFIC_MSG_TIME, time) != 0;
}

// True when the car has no next element yet (43).
inline bool traffic_car_needs_path(TrafficCar* car) {
    return car->message(TRAFFIC_MSG_NO_NEXT, nullptr) != 0;
}

// The car forgets its leaders (44) and follows leader (50).
inline void traffic_car_follow_only(TrafficCar* car, TrafficCar* leader) {
    car->message(TRAFFIC_MSG_FORGET_LEADERS, nullptr);
    car->message(TRAFFIC_MSG_LEADER, leader);
}

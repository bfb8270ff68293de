#pragma once

#include "world/TrafficStatistics.h"

// The traffic's counters in the world's record for the debug overlay
// ("Traffic: %d, %d" and "TrafficCar: %d, %d, %d"). Written by the network
// elements and the cars on the game thread.
inline int& traffic_active_tracks() {
    return world_traffic_statistics.traffic[0];
}
inline int& traffic_moving_cars() {
    return world_traffic_statistics.traffic[1];
}
inline int& traffic_shown_cars() {
    return world_traffic_statistics.trafficCars[0];
}
inline int& traffic_shows() {
    return world_traffic_statistics.trafficCars[1];
}
inline int& traffic_parks() {
    return world_traffic_statistics.trafficCars[2];
}

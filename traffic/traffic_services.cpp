/*
 * Connects the traffic to the world and the vehicles through function pointers, so that those call
 * it without naming its classes. Cars are passed as integer identifiers and looked up again at
 * each call.
 */
#include "traffic/traffic_services.h"

#include "traffic/CarContainer.h"
#include "traffic/TrafficCar.h"

#include "vehicles/VehicleServices.h"
#include "world/WorldBindings.h"

#include <new>

namespace {

WorldTrafficManager* make_traffic() {
    // A failed allocation gives null instead of throwing.
    return new (std::nothrow) CarContainer;
}

void drive_traffic_car(int driver) {
    // An identifier that finds no car is ignored, so a call for a car already gone has no effect.
    if (TrafficCar* car = TrafficCar::fromIdentifier(driver)) {
        car->driveObject();
    }
}

void retire_traffic_car(int driver) {
    if (TrafficCar* car = TrafficCar::fromIdentifier(driver)) {
        car->retire();
    }
}

int traffic_driver_alive(int driver) {
    return TrafficCar::fromIdentifier(driver) != nullptr ? 1 : 0;
}

} // namespace

void traffic_install_services() {
    world_bindings.makeTraffic = make_traffic;
    vehicle_services.driveTrafficCar = drive_traffic_car;
    vehicle_services.retireTrafficCar = retire_traffic_car;
    vehicle_services.trafficDriverAlive = traffic_driver_alive;
}

void traffic_remove_services() {
    world_bindings.makeTraffic = nullptr;
    vehicle_services.driveTrafficCar = nullptr;
    vehicle_services.retireTrafficCar = nullptr;
    vehicle_services.trafficDriverAlive = nullptr;
}

/*
 * Sets or clears the world's "part" factory and, in both directions, resets the vehicles' bot-type
 * handle.
 */
#include "vehicles/car_services.h"

#include "vehicles/EngineData.h"
#include "vehicles/PartType.h"
#include "world/world_native_types.h"

void car_install_services() {
    world_set_native_factory("part", car_make_part_type);
    car_bot_type_reset();
}

void car_remove_services() {
    world_set_native_factory("part", nullptr);
    car_bot_type_reset();
}

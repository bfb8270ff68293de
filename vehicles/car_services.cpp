#include "vehicles/car_services.h"

#include "vehicles/PartType.h"
#include "world/world_native_types.h"

void car_install_services() {
    world_set_native_factory("part", car_make_part_type);
}

void car_remove_services() {
    world_set_native_factory("part", nullptr);
}

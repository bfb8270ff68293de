#include "traffic/traffic_services.h"

#include "traffic/PedestrianManager.h"
#include "world/WorldBindings.h"

#include <new>

namespace {

WorldPedestrianManager* make_pedestrians(float now) {
    return new (std::nothrow) PedestrianManager(now);
}

} // namespace

void traffic_install_services() {
    world_bindings.makePedestrians = make_pedestrians;
}

void traffic_remove_services() {
    world_bindings.makePedestrians = nullptr;
}

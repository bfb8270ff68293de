#include "traffic/CarContainer.h"

#include "traffic/traffic_statistics.h"

#include "world/GameWorld.h"

#include "resources/res_create.h"

#include "platform/sys_memory.h"

namespace {

CarContainer* current_container = nullptr;

} // namespace

CarContainer::CarContainer() {
    makeCurrent();
    ResourceRef noType;
    if (Resource* made = res_create_game_instance(world_root, noType, "", "CarContainer")) {
        instance.bind(made);
    }
    newIdleDriver();
}

CarContainer::~CarContainer() {
    makeCurrent();
    tellParked(nullptr, true);
    resetNetwork();
    dropCars(false);
    idleDriver = nullptr;
    if (instance.getResource() != nullptr) {
        world_game.queueDestroy(instance);
    }
    while (obstacles != nullptr) {
        releaseObstacle(obstacles);
    }
    sys_free(events);
    events = nullptr;
    eventCapacity = 0;
    if (current_container == this) {
        current_container = nullptr;
    }
}

CarContainer* CarContainer::current() {
    return current_container;
}

void CarContainer::makeCurrent() {
    current_container = this;
}

void CarContainer::loadNetwork(const uint8_t* data, uint32_t length) {
    loadNetwork(static_cast<const void*>(data), length > 0x7fffffffu ? -1 : int(length));
}

void CarContainer::resetNetwork() {
    // The cars go with the network; their shown objects stay with the road
    // objects, where their drivers no longer resolve.
    dropCars(false);
    newIdleDriver();
    tellParked(idleDriver, false);
    // Contacts name elements: the obstacles go too.
    while (obstacles != nullptr) {
        releaseObstacle(obstacles);
    }
    // The tracks that go while switched on no longer count as active.
    for (TrafficTrack* t = activeTracks; t != listEnd<TrafficTrack>(); t = t->nextActive) {
        if (t->active && traffic_active_tracks() > 0) {
            --traffic_active_tracks();
        }
    }
    activeTracks = listEnd<TrafficTrack>();
    activeCrossings = listEnd<TrafficCrossing>();
    activeLights = listEnd<TrafficLightCrossing>();
    eventCount = 0;
    crossings.reset(1);
    lightCrossings.reset(1);
    roads.reset(1);
    tracks.reset(1);
    sys_free(flagBytes);
    flagBytes = nullptr;
    flagByteCount = 0;
    networkId = 0;
}

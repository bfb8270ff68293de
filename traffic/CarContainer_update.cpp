#include "traffic/CarContainer.h"

#include "world/GameWorld.h"

namespace {

// Steps every record of a list, in list order; a record whose step answers
// 0 is taken off. A step may put records at the front of the list (they wait
// for the next frame, or run now when they come after the walk's place), so
// one that leaves is looked for from the front when it is no longer where
// the walk left it.
template <typename T, typename Step>
void step_list(T** head, T* end, T* T::*link, Step step) {
    T** at = head;
    while (*at != end) {
        T* record = *at;
        if (step(record) != 0) {
            at = &(record->*link);
            continue;
        }
        T** before = at;
        if (*before != record) {
            before = head;
            while (*before != record) {
                before = &((*before)->*link);
            }
        }
        *before = record->*link;
        record->*link = nullptr;
    }
}

} // namespace

void CarContainer::update(float time) {
    makeCurrent();
    clock = time;
    if (idleDriver != nullptr) {
        idleDriver->updateTime = time + 1.0f;
        idleDriver->placementTime = time + 1.0f;
        idleDriver->objectTime = time + 1.0f;
    }
    runDueEvents();
    step_list(&activeCrossings, listEnd<TrafficCrossing>(), &TrafficCrossing::nextActive,
              [](TrafficCrossing* c) { return c->step(); });
    step_list(&activeLights, listEnd<TrafficLightCrossing>(),
              &TrafficLightCrossing::nextActiveLight,
              [](TrafficLightCrossing* c) { return c->lampStep(); });
    step_list(&movingCars, listEnd<TrafficCar>(), &TrafficCar::nextMoving,
              [](TrafficCar* c) { return c->step() ? 1 : 0; });
    step_list(&activeTracks, listEnd<TrafficTrack>(), &TrafficTrack::nextActive,
              [](TrafficTrack* t) { return t->step(); });
    // A car that could not stop for an obstacle has crashed into it.
    while (warnings != listEnd<TrafficCar>()) {
        TrafficCar* car = warnings;
        warnings = car->nextWarning;
        car->nextWarning = nullptr;
        if (car->object.getResource() != nullptr) {
            world_game.sendEvent(car->object, nullptr, 1, 0, nullptr);
        }
    }
}

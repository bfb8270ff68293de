/*
 * Places a new car at random in the room left on one track of the road. The cars on the track are
 * walked from the first to the one furthest behind, collecting free intervals. A random length is
 * then laid along these intervals to find the distance. The car is taken from the container only
 * once room is certain, and filled in before the track is told.
 */
#include "traffic/CarContainer.h"
#include "traffic/TrafficRoad.h"
#include "traffic/TrafficTrack.h"
#include "traffic/traffic_messages.h"

#include <cstdlib>
#include <vector>

namespace {

// Maps 0..32767, the masked random range, to 0..1.
constexpr float kRandomScale = 0.00003051851f;

// A range of values for the new car's distance, with extents and gaps already taken off.
struct FreeInterval {
    float from;
    float to;
};

} // namespace

TrafficCar* TrafficRoad::spawnCar(float frontExtent, float axleDistance, float rearExtent,
                                  float gap) {
    CarContainer* container = CarContainer::current();
    if (container == nullptr || container->flagClosed(flagIndex) != 0) {
        return nullptr;
    }
    int count = trackCount();
    if (count == 0) {
        return nullptr;
    }
    int pick = (std::rand() & 0x7fff) % count;
    TrafficTrack* track = firstTrack;
    while (pick-- > 0) {
        track = track->nextTrack;
    }
    // The free places between the cars already on the track.
    std::vector<FreeInterval> free;
    float total = 0.0f;
    float from = frontExtent;
    for (TrafficCar* other = track->cars.first; other != nullptr; other = other->behind) {
        // The room kept ahead of a car behind grows with its speed: gap times speed / 2, so none
        // at 0, one gap at 2 and two at 4.
        float to = other->distance - other->frontExtent -
                   ((other->speed - 2.0f) * 0.5f + 1.0f) * other->gap - rearExtent;
        if (to > from) {
            free.push_back({from, to});
            total += to - from;
        }
        from = other->distance + other->rearExtent + frontExtent + gap;
    }
    float to = track->path.totalLength - rearExtent;
    if (to > from) {
        free.push_back({from, to});
        total += to - from;
    }
    if (!(total > 0.0f)) {
        return nullptr;
    }
    TrafficCar* car = container->takeCar();
    if (car == nullptr) {
        return nullptr;
    }
    car->frontExtent = frontExtent;
    car->axleDistance = axleDistance;
    car->rearExtent = rearExtent;
    car->gap = gap;
    car->maximumSpeed = 5.0f;
    car->acceleration = 1.0f;
    car->current = track->position();

    float v = float(std::rand() & 0x7fff) * kRandomScale * total;
    for (size_t i = 0; i < free.size(); ++i) {
        float length = free[i].to - free[i].from;
        // With intervals of length 4 and 6, a draw of 7 lands 3 into the second. The last interval
        // takes whatever rounding leaves over.
        if (v <= length || i + 1 == free.size()) {
            car->distance = free[i].from + v;
            break;
        }
        v -= length;
    }
    car->speed = 0.0f;
    TrafficCarArgument entering{car, -1};
    track->message(TRAFFIC_MSG_ENTER_PLACED, &entering);
    return car;
}

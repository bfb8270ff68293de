/*
 * Answers the messages of tracks and cars at a crossing, prepares it after loading and clears it
 * when it is halted. Go and stop messages move activeCount, whose sign picks the busy, cooling or
 * idle way of answering a path request. A car that enters is put on the crossing's own list,
 * started, given its next track and only then shown. setup() needs the arms, paths and path states
 * in place, and its priority threshold steers the busy choice. A halt refuses requests until a
 * clock time and retires the cars that are inside or about to enter.
 */
#include "traffic/TrafficCrossing.h"

#include "traffic/CarContainer.h"
#include "traffic/TrafficTrack.h"
#include "traffic/traffic_car_object.h"
#include "traffic/traffic_car_queries.h"

#include "platform/sys_memory.h"

#include <vector>

namespace {

// A halted crossing's car without a car type of its own is replaced by a
// car spawned about this far off.
constexpr float kHaltRespawnDistance = 100.0f;

} // namespace

TrafficCrossing::~TrafficCrossing() {
    sys_free(arms);
    sys_free(paths);
    sys_free(pathStates);
}

void TrafficCrossing::detachObject() {
    object.release();
}

int TrafficCrossing::kind() const {
    return TRAFFIC_KIND_CROSSING;
}

int TrafficCrossing::message(int code, void* argument) {
    switch (code) {
    case TRAFFIC_MSG_ACTIVE:
        return activeCount != 0 ? 1 : 0;
    case TRAFFIC_MSG_GO:
        // Only an idle crossing is put on the active list. A cooling one is still on it, so its
        // count just goes from -1 back to 1.
        if (activeCount == 0) {
            enlist();
            activeCount = 1;
        } else if (activeCount > 0) {
            ++activeCount;
        } else {
            activeCount = 1;
        }
        return 1;
    case TRAFFIC_MSG_STOP:
    case TRAFFIC_MSG_STOP_UNLESS_NEXT:
        // The last active track going idle starts the cooling (-1).
        activeCount = activeCount == 1 ? -1 : activeCount - 1;
        return 1;
    case TRAFFIC_MSG_PATH_REQUEST: {
        const TrafficPathRequest& request = *static_cast<TrafficPathRequest*>(argument);
        CarContainer* container = CarContainer::current();
        // A halted crossing refuses every request here, before any path is looked at, and without
        // a container there is no clock to compare with.
        if (container == nullptr || haltedUntil > container->clock) {
            return 0;
        }
        if (activeCount > 0) {
            return choosePathBusy(request);
        }
        return activeCount < 0 ? choosePathCooling(request) : choosePathIdle(request);
    }
    case TRAFFIC_MSG_ENTER: {
        auto* entering = static_cast<TrafficCarArgument*>(argument);
        TrafficCar* car = entering->car;
        cars.append(car);
        // The go must come before syncObject(), which shows a moving car but parks the object of a
        // standing one.
        car->message(TRAFFIC_MSG_GO, nullptr);
        int i = entering->pathIndex;
        // An index outside the paths gives no track; the car still enters, but without a next
        // element or a car to follow.
        TrafficTrack* track = i >= 0 && i < pathCount ? target(i) : nullptr;
        if (track != nullptr) {
            TrafficPathPosition next = track->position();
            car->message(TRAFFIC_MSG_NEXT, &next);
        }
        car->syncObject(object);
        if (track != nullptr) {
            TrafficCarArgument follow{car, -1};
            track->message(TRAFFIC_MSG_FOLLOW_LAST, &follow);
        }
        return 1;
    }
    // Nothing is unlinked here: TrafficCar::retire() and moveOnto() take the car off its list
    // before they send this.
    case TRAFFIC_MSG_LEFT:
        return 1;
    case TRAFFIC_MSG_REQUEST_PATH: {
        int i = *static_cast<int*>(argument);
        // The answer is reversed compared with a path request: 1 refuses and 0 grants, and
        // TrafficCar::step() drops its next element on a non-zero answer.
        if (i < 0 || i >= pathCount || pathStates[i].blockValue != 0) {
            return 1;
        }
        claim(i);
        return 0;
    }
    case TRAFFIC_MSG_CLAIM_PATH: {
        int i = *static_cast<int*>(argument);
        // Unlike the request above, this claims a blocked path too, since it comes from cars that
        // are on the path or can no longer stop before it.
        if (i >= 0 && i < pathCount) {
            claim(i);
        }
        return 0;
    }
    default:
        return 0;
    }
}

void TrafficCrossing::enlist() {
    if (CarContainer* container = CarContainer::current()) {
        CarContainer::enlist(&container->activeCrossings, &TrafficCrossing::nextActive, this);
    }
}

void TrafficCrossing::setup() {
    radius = 0.0f;
    for (int a = 0; a < armCount; ++a) {
        const TrafficTrack* track = arms[a].track;
        const Vector3& p = arms[a].end == 0 ? track->entryPoint : track->stopPoint;
        Vector3 d{p.x - centre.x, p.y - centre.y, p.z - centre.z};
        float r = d.length();
        // The radius reaches the farthest arm: ends at 8, 12 and 10 from the centre give 12.
        if (r > radius) {
            radius = r;
        }
    }
    if (pathCount > 0) {
        sys_zero(pathStates, unsigned(pathCount * sizeof(CrossingPathState)));
    }
    // Early requests (a car still 0.1 s or more from its stop point) may take
    // only the paths of the highest priority band (priorities in tens); when
    // every path lies in one band, none: such cars ask again at the stop.
    int largest = 0;
    int smallest = 0;
    for (int i = 0; i < pathCount; ++i) {
        // Integer division cuts a priority down to its band, so 27 becomes 20.
        int band = paths[i].priority / 10 * 10;
        if (i == 0 || band > largest) {
            largest = band;
        }
        if (i == 0 || band < smallest) {
            smallest = band;
        }
    }
    // Priorities 12, 27 and 35 have bands 10, 20 and 30, so the threshold 30 lets only the last be
    // taken early. With 21 and 28 both bands are 20, and the threshold 30 lies above every path.
    priorityThreshold = pathCount > 0 && largest == smallest ? largest + 10 : largest;
}

void TrafficCrossing::halt(float seconds) {
    CarContainer* container = CarContainer::current();
    if (container == nullptr) {
        return;
    }
    haltedUntil = container->clock + seconds;
    // The cars inside and those already given a way through it leave the
    // network; gathered first, since each one's leaving changes the lists.
    std::vector<TrafficCar*> leaving;
    for (TrafficCar* car = cars.first; car != nullptr; car = car->behind) {
        leaving.push_back(car);
    }
    for (int a = 0; a < armCount; ++a) {
        // Only tracks that end here can hold cars with a way into this crossing; on those that
        // start here the cars are driving away.
        if (arms[a].end != 1) {
            continue;
        }
        for (TrafficCar* car = arms[a].track->cars.first; car != nullptr; car = car->behind) {
            if (car->next.element != nullptr) {
                leaving.push_back(car);
            }
        }
    }
    for (TrafficCar* car : leaving) {
        // A car on no list has left already. retire() would ignore it, but without this test a
        // replacement would still be spawned for it.
        if (car->list == nullptr) {
            continue;
        }
        // Parking, or handing over the object, must come before retire(), which releases both the
        // object and the car type.
        if (car->carType.id() != 0) {
            car->parkObject();
        } else if (TrafficCar* fresh =
                       container->spawnCarNear(centre, kHaltRespawnDistance, car->frontExtent,
                                               car->axleDistance, car->rearExtent, car->gap)) {
            // The new car takes over the look and driving values too. If none could be spawned,
            // the old car simply retires and its object is released with it.
            fresh->object.assign(car->object);
            fresh->maximumSpeed = car->maximumSpeed;
            fresh->acceleration = car->acceleration;
            fresh->lateralOffset = car->lateralOffset;
            fresh->colour = car->colour;
            fresh->behaviour = car->behaviour;
            if (fresh->object.getResource() != nullptr) {
                traffic_tell_driver(fresh->object, fresh);
            }
            fresh->refreshObject();
        }
        car->retire();
    }
}

// Does no range check, so i must be a valid path index.
TrafficTrack* TrafficCrossing::target(int i) const {
    return arms[paths[i].toArm].track;
}

// Without a container no flag can be read, and every path counts as closed.
bool TrafficCrossing::openFrom(int i, int arm) const {
    const CarContainer* container = CarContainer::current();
    return paths[i].fromArm == arm && container != nullptr &&
           container->flagClosed(paths[i].flagIndex) == 0;
}

void TrafficCrossing::moveOnto(TrafficCar* car, TrafficTrack* track) {
    if (car->behind != nullptr) {
        // The car behind must forget its leaders while the link to it still exists; removal from
        // the list comes next.
        car->behind->message(TRAFFIC_MSG_FORGET_LEADERS, nullptr);
    }
    if (car->list != nullptr) {
        car->list->remove(car);
    }
    if (car->current.element != nullptr) {
        TrafficCarArgument left{car, car->current.index};
        car->current.element->message(TRAFFIC_MSG_LEFT, &left);
    }
    car->current = track->position();
    // The crossing was skipped, so there is no earlier path on which positionOn() could place the
    // car.
    car->previous = TrafficPathPosition();
    // The rear is put at the track's start: length 50 and rear extent 2.5 give 47.5 to go. On a
    // track of length 3 that would be 0.5, so a front extent of 2 takes its place and keeps the
    // front within the track.
    float distance = track->path.totalLength - car->rearExtent;
    car->distance = distance > car->frontExtent ? distance : car->frontExtent;
    TrafficCarArgument entering{car, -1};
    track->message(TRAFFIC_MSG_FOLLOW_LAST, &entering);
    track->message(TRAFFIC_MSG_ENTER, &entering);
}

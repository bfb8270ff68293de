// Showing and parking a traffic car's game object. Kept apart from the car's
// other operations: the network elements' tests put their own in its place.
#include "traffic/CarContainer.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficCrossing.h"
#include "traffic/TrafficRoad.h"
#include "traffic/TrafficTrack.h"
#include "traffic/traffic_car_object.h"
#include "traffic/traffic_statistics.h"

#include "world/GameWorld.h"

#include "resources/res_create.h"

#include <cmath>

namespace {

// Set while a show is under way, so that what the show sets off starts none.
constexpr int kShowUnderWay = 1000;

} // namespace

// The sign of the index tells the element's type, and the casts rely on it: negative means a
// track, 0 or more a path of a crossing.
void TrafficCar::refreshObject() {
    if (current.element == nullptr) {
        return;
    }
    if (current.index < 0) {
        syncObject(static_cast<TrafficTrack*>(current.element)->road->object);
    } else {
        syncObject(static_cast<TrafficCrossing*>(current.element)->object);
    }
}

// Brings the car's object in line with its state and answers whether it has one afterwards. A
// moving car on an element with an object is shown; otherwise its object is parked. Without a car
// type or a container the object is left as it is.
int TrafficCar::syncObject(ResourceRef& boundObject) {
    CarContainer* container = CarContainer::current();
    if (carType.id() == 0 || container == nullptr) {
        return object.getResource() != nullptr ? 1 : 0;
    }
    if (moving != 0 && boundObject.getResource() != nullptr) {
        // A car already shown only changes its parent, which happens as it passes from one element
        // to the next.
        if (object.getResource() != nullptr) {
            object.setParent(boundObject);
        } else if (showGuard != kShowUnderWay) {
            showGuard = kShowUnderWay;
            // The angle points from the front to the rear: a rear straight along +z gives 0, along
            // +x a quarter turn.
            float yaw = std::atan2(rearX - frontPoint.x, rearZ - frontPoint.z);
            ResourceRef parked;
            // A parked object of the same type is used up before a new one is made. It keeps its
            // old place until traffic_recreate gives it this one.
            if (container->takeParkedObject(carType.id(), parked)) {
                object.assign(parked);
                traffic_tell_driver(object, this);
                traffic_recreate(object, frontPoint, yaw, 0.0f, 0.0f);
                object.setParent(boundObject);
            } else {
                char text[192];
                traffic_format(text, int(sizeof(text)), "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f",
                               double(frontPoint.x), double(frontPoint.y), double(frontPoint.z),
                               double(yaw), 0.0, 0.0);
                Resource* made =
                    res_create_game_instance(boundObject, carType, text, "traffic_car");
                if (made != nullptr) {
                    object.bind(made);
                    traffic_tell_driver(object, this);
                }
            }
            // Creation can fail, so the colour and both counters wait for an object. The guard is
            // cleared either way, which lets a later call try again.
            if (object.getResource() != nullptr) {
                world_game.getInfo(object, TRAFFIC_INFO_COLOUR, int32_t(colour));
                ++traffic_shown_cars();
                ++traffic_shows();
            }
            showGuard = 0;
        }
    } else if (object.getResource() != nullptr) {
        parkObject();
    }
    return object.getResource() != nullptr ? 1 : 0;
}

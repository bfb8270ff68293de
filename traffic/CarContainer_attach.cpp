// Binding road and crossing objects to their network elements.
#include "traffic/CarContainer.h"

#include "platform/sys_text.h"

WorldTrafficElement* CarContainer::attachObject(const char* reference, ResourceRef& object) {
    makeCurrent();
    int kind = 0;
    int network = 0;
    int index = -1;
    // For network id 7, "1;7,0" names road 0 and "3;7,2" light crossing 2. The index counts from 0
    // within the pool of its kind. sscanf stops after the third number, so text behind it goes
    // unnoticed.
    if (reference == nullptr || sys_sscanf(reference, "%d;%d,%d", &kind, &network, &index) != 3 ||
        std::uint32_t(network) != networkId || index < 0) {
        return nullptr;
    }
    switch (kind) {
    case TRAFFIC_KIND_ROAD: {
        if (index >= roads.size()) {
            return nullptr;
        }
        TrafficRoad* road = roads.at(index);
        road->object.assign(object);
        for (TrafficTrack* t = road->firstTrack; t != nullptr; t = t->nextTrack) {
            for (TrafficCar* car = t->cars.first; car != nullptr;) {
                // The neighbour is read before syncObject runs, so the walk does not depend on the
                // car's own link after that call.
                TrafficCar* following = car->behind;
                car->syncObject(road->object);
                car = following;
            }
        }
        return &road->face;
    }
    case TRAFFIC_KIND_CROSSING:
    case TRAFFIC_KIND_LIGHT_CROSSING: {
        TrafficCrossing* crossing = nullptr;
        // The kind is tested together with the index because the two crossing pools are numbered
        // separately. An index past the end of its own pool leaves the pointer null and the object
        // unbound.
        if (kind == TRAFFIC_KIND_CROSSING && index < crossings.size()) {
            crossing = crossings.at(index);
        } else if (kind == TRAFFIC_KIND_LIGHT_CROSSING && index < lightCrossings.size()) {
            crossing = lightCrossings.at(index);
        }
        if (crossing == nullptr) {
            return nullptr;
        }
        crossing->object.assign(object);
        for (TrafficCar* car = crossing->cars.first; car != nullptr;) {
            TrafficCar* following = car->behind;
            car->syncObject(crossing->object);
            car = following;
        }
        return &crossing->face;
    }
    default:
        return nullptr;
    }
}

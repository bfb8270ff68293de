/*
 * Ties road objects to elements of the traffic network and passes their updates on. createInstance
 * asks the world's root for the traffic manager, has it attach the object named by the parameter
 * text, and stores the element in a tracked pointer; a light crossing gets its light posts in the
 * same step. update and destroyInstance look the pointer up afresh and leave the element alone
 * once it is clear. A road that cannot be bound still gets a record, so creation returns null only
 * when memory runs out.
 */
#include "world/types/RoadType.h"

#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/ResourceEngine.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "world/GameWorld.h"
#include "world/WorldTraffic.h"
#include "world/types/world_type_info.h"

#include <cmath>
#include <new>

namespace {

// A light post stands this far along its lamp's path and this high above it.
constexpr float kLampAlong = 0.3f;
constexpr float kLampHeight = 5.5f;
// The ground's getInfo code that answers its traffic manager's token.
constexpr int kTrafficInfo = 57;

RoadInstance* road_of(NativeInstance* record) {
    return static_cast<RoadInstance*>(record);
}

WorldTrafficManager* traffic_of(ResourceRef& object) {
    return static_cast<WorldTrafficManager*>(
        world_info_root_token(object, kTrafficInfo, TOKEN_TRAFFIC));
}

// One "trlight" object under the road for each lamp of kind 1.
void place_lights(RoadType* type, RoadInstance* road, WorldTrafficElement* crossing) {
    int count = crossing->lampCount();
    for (int i = 0; i < count; ++i) {
        WorldTrafficLamp lamp;
        if (!crossing->lamp(i, &lamp) || lamp.kind != 1) {
            continue;
        }
        // A lamp starting at (10, 0, 20) with direction (1, 0, 0) puts its post at (10.3, 5.5,
        // 20). Yaw is taken from x over z, so it is 0 along +z and about 1.57 here.
        Vector3 position = lamp.start;
        position.addScaled(lamp.direction, kLampAlong);
        position.y += kLampHeight;
        float yaw = std::atan2(lamp.direction.x, lamp.direction.z);
        char text[256];
        // The last two fields are the crossing's token and the lamp's index in the crossing's own
        // list, not a running count of posts: lamps of kinds 1, 2, 1 give posts numbered 0 and 2.
        sys_snprintf(text, static_cast<int>(sizeof(text)), "%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%d,%d",
                     position.x, position.y, position.z, yaw, 0.0f, 0.0f, crossing->token(), i);
        res_create_game_instance(road->self, type->trafficLight, text, "trlight");
    }
}

} // namespace

void RoadType::load() {
    trafficLight.setId(res_engine.idInPackage("obstacles\\common.rpk", 148));
    world_road_type_id = typeRef.id();
    ++loadCount;
}

NativeInstance* RoadType::createInstance(ResourceRef& object, const char* params) {
    auto* road = new (std::nothrow) RoadInstance;
    if (road == nullptr) {
        return nullptr;
    }
    road->self.assign(object);
    // Loading has to happen before place_lights, which creates its objects from the trafficLight
    // handle set there.
    if (loadCount == 0) {
        load();
    }
    WorldTrafficManager* traffic = traffic_of(road->self);
    if (traffic == nullptr) {
        return road;
    }
    WorldTrafficElement* element =
        traffic->attachObject(params != nullptr ? params : "", road->self);
    if (element == nullptr) {
        return road;
    }
    road->element.moveTo(element);
    // Set only after binding, since an unbound road has nothing to pass an update to.
    road->self.setFlags(RIF_UPDATEABLE);
    if (element->kind() == WORLD_ELEMENT_LIGHT_CROSSING) {
        place_lights(this, road, element);
    }
    return road;
}

int RoadType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    RoadInstance* road = road_of(record);
    // The element may have gone before the road, in which case there is nothing to detach.
    // Otherwise the record's pointer is cleared first, so the record no longer refers to the
    // element while detach runs.
    if (auto* element = road->element.get<WorldTrafficElement>()) {
        road->element.release();
        element->detach();
    }
    GameType::unbindNetNode(road);
    delete road;
    return 1;
}

void RoadType::update(NativeInstance* record, float detail) {
    (void)detail;
    if (auto* element = road_of(record)->element.get<WorldTrafficElement>()) {
        element->update();
    }
}

GameType* world_make_road_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return new (std::nothrow) RoadType;
}

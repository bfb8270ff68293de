// The current traffic manager and the collision pass's view of it.
#include "physics/PhysicsServices.h"
#include "resources/GameInstanceResource.h"
#include "resources/Resource.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"
#include "world/WorldTraffic.h"
#include "world/types/RoadType.h"

uint32_t world_road_type_id = 0;

namespace {

WorldTrafficManager* current_manager = nullptr;

// The element bound to node when node is a road object holding a live one.
WorldTrafficElement* road_element(ResourceRef& node) {
    Resource* record = node.getResource();
    if (record == nullptr || record->type != UC_IGAME || world_road_type_id == 0) {
        return nullptr;
    }
    auto* game = static_cast<GameInstanceResource*>(record);
    if (game->data.gameType.id() != world_road_type_id) {
        return nullptr;
    }
    auto* road = dynamic_cast<RoadInstance*>(game->data.nativeInstance);
    return road != nullptr ? road->element.get<WorldTrafficElement>() : nullptr;
}

// Passes the collision pass's obstacles on to the current manager: contacts
// only for road objects bound to an element.
class TrafficAdapter final : public PhysicsTraffic {
public:
    void clearObstacle(ResourceRef& obstacle) override {
        if (current_manager != nullptr) {
            current_manager->clearObstacle(obstacle);
        }
    }
    void noteObstacleContact(ResourceRef& node, ResourceRef& obstacle, const Vector3& position,
                             const Vector3& velocity, float radius) override {
        WorldTrafficElement* element = road_element(node);
        if (current_manager != nullptr && element != nullptr) {
            current_manager->noteObstacleContact(element, obstacle, position, velocity, radius);
        }
    }
};

TrafficAdapter adapter;

} // namespace

WorldTrafficManager* world_traffic_current() {
    return current_manager;
}

void world_set_traffic_current(WorldTrafficManager* manager) {
    current_manager = manager;
}

PhysicsTraffic* world_physics_traffic() {
    return current_manager != nullptr ? &adapter : nullptr;
}

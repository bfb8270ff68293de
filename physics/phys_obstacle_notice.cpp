/*
 * Tells the traffic manager which nodes an object meets while it is being tested.
 * phys_obstacle_begin looks up the object's position and velocity and stores them in the one
 * shared notice, phys_obstacle_meet reports each node against it, and phys_obstacle_end clears it.
 * Meetings outside a begin and end pair are ignored.
 */
#include "physics/phys_obstacle_notice.h"

#include "physics/PhysicsServices.h"
#include "platform/Vector3.h"
#include "platform/sys_token.h"
#include "resources/Resource.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"

namespace {

// Every obstacle contact is noted with this radius.
constexpr float kObstacleRadius = 2.0f;

// The object under test while its walk reports to the manager (manager null
// otherwise).
struct ObstacleNotice {
    PhysicsTraffic* manager = nullptr;
    ResourceRef obstacle;
    Vector3 position = {};
    Vector3 velocity = {};
};

ObstacleNotice notice;

// The object's answer to a getInfo code that writes a Vector3.
bool ask_vector(ResourceRef& object, int code, Vector3& out) {
    // The token stands for the address of out during the call only, and is dropped whatever the
    // answer was.
    int token = sys_token_of(&out, TOKEN_VECTOR);
    int answer = phys_services.getInfo(object, code, token);
    sys_token_drop(&out);
    return answer != 0;
}

} // namespace

void phys_obstacle_begin(Resource* object) {
    // Ending the previous notice first means that each early return below leaves reporting
    // switched off.
    phys_obstacle_end();
    if (phys_services.trafficManager == nullptr || phys_services.getInfo == nullptr ||
        object->type != UC_IGAME) {
        return;
    }
    PhysicsTraffic* manager = phys_services.trafficManager();
    if (manager == nullptr) {
        return;
    }
    ResourceRef handle;
    handle.bind(object);
    if (phys_services.getInfo(handle, 62, 0) == 0) {
        return;
    }
    Vector3 position = {};
    Vector3 velocity = {};
    bool placed = ask_vector(handle, 2, position);
    if (placed && !ask_vector(handle, 3, velocity)) {
        // A refused question may have written to velocity, so it is put back to zero and the
        // object counts as standing still.
        velocity = {};
    }
    notice.obstacle.bind(object);
    // The manager forgets the old contacts even when the object gave no position and no new ones
    // will be reported.
    manager->clearObstacle(notice.obstacle);
    if (placed && notice.obstacle.getResource() != nullptr) {
        notice.manager = manager;
        notice.position = position;
        notice.velocity = velocity;
    }
}

void phys_obstacle_meet(Resource* node) {
    // The object is looked up anew for each meeting, since it may stop resolving during the walk.
    if (notice.manager == nullptr || notice.obstacle.getResource() == nullptr) {
        return;
    }
    ResourceRef handle;
    handle.bind(node);
    notice.manager->noteObstacleContact(handle, notice.obstacle, notice.position, notice.velocity,
                                        kObstacleRadius);
}

void phys_obstacle_end() {
    notice.manager = nullptr;
    notice.obstacle.release();
}

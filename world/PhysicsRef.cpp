/*
 * Hands out the data of a physics instance after tests that run from cheap to costly, and queues
 * an instance that outlived its body.
 */
#include "world/PhysicsRef.h"

#include "resources/PhysicsInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"
#include "world/GameWorld.h"

PhysicsInstanceData* PhysicsRef::acquireBody(ResourceRef& handle) {
    if (handle.id() == 0 && handle.target() == nullptr) {
        return nullptr;
    }
    Resource* record = handle.getResource();
    if (record == nullptr || record->type != UC_IPHYSICS) {
        return nullptr;
    }
    auto* data = static_cast<PhysicsInstanceData*>(handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    if (data == nullptr) {
        return nullptr;
    }
    // Queued rather than deleted, so the record stays until the queues are flushed.
    if (data->body.target() == nullptr) {
        world_game.queueDestroy(handle);
        return nullptr;
    }
    return data;
}

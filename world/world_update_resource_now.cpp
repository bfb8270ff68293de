/*
 * Resolves the handle to a record and passes that to the engine, skipping null.
 */
#include "world/world_update_resource_now.h"

#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"

void world_update_resource_now(ResourceRef& handle) {
    Resource* record = handle.getResource();
    if (record != nullptr) {
        res_engine.queueUpdate(record, 1.0f, 0.0f, 0.0f);
    }
}

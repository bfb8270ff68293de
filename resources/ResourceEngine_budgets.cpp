/*
 * Keeps memory use for textures, meshes and game instances within budget by moving records between
 * their type's lists. For each type, enforceBudgets shifts records not used lately from the in-use
 * list to the loaded list. If the type's usage has reached its maximum, unloadOverBudget then
 * unloads from the loaded list. The gap between maximum and minimum keeps unloading from starting
 * and stopping around a single value. The counters in res_statistics describe one enforceBudgets
 * call.
 */
#include "resources/Resource.h"
#include "resources/ResourceBudgets.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/ResourceStatistics.h"
#include "resources/world_frame_counter.h"

namespace {

// Without the service the usage reads as 0, so meshes count as over budget only if vertexMax is 0.
uint32_t vertex_count() {
    return res_services.meshVertexCount != nullptr ? res_services.meshVertexCount() : 0;
}

uint32_t texture_bytes() {
    return res_services.textureMemoryBytes != nullptr ? res_services.textureMemoryBytes() : 0;
}

// The counter is signed. Casting -1 directly would give 4294967295 and put game instances over any
// smaller maximum, so values below 0 read as 0.
uint32_t live_game_instances() {
    return res_statistics.liveGameInstances > 0
               ? static_cast<uint32_t>(res_statistics.liveGameInstances)
               : 0;
}

// Whether the type's usage has reached its maximum (start unloading) or is
// still not below its minimum (go on unloading); false for types without a
// budget.
bool over_maximum(uint32_t type) {
    switch (type) {
    case UC_TEXTURE:
        return texture_bytes() >= res_budgets.textureMax;
    case UC_MESH:
        return vertex_count() >= res_budgets.vertexMax;
    case UC_IGAME:
        return live_game_instances() >= res_budgets.instanceMax;
    default:
        return false;
    }
}

// With a textureMax of 100 and a textureMin of 80, unloading starts at 100 and goes on through 80,
// stopping at 79. The default case stands for UC_IGAME, the one other type over_maximum lets
// through.
bool below_minimum(uint32_t type) {
    switch (type) {
    case UC_TEXTURE:
        return texture_bytes() < res_budgets.textureMin;
    case UC_MESH:
        return vertex_count() < res_budgets.vertexMin;
    default:
        return live_game_instances() < res_budgets.instanceMin;
    }
}

// A parent with id 0 counts as no parent, so records directly below such a record are top level
// too.
bool is_top_level(const Resource* record) {
    const Resource* parent = record->parentRecord();
    return parent == nullptr || parent->id == 0;
}

} // namespace

void ResourceEngine::unloadOverBudget(uint32_t type) {
    Resource* next = nullptr;
    for (Resource* record = firstInList(type, RES_LIST_LOADED); record != nullptr; record = next) {
        // Taken before touch, which can move the record to another list and so change its link.
        next = nextInTypeList(record);
        ++res_statistics.scannedLoaded;
        if (is_top_level(record)) {
            // Never unloaded here; back to the in-use list.
            touch(record);
            continue;
        }
        // Strictly more than RES_UNLOAD_FRAMES: a record last used exactly that many frames ago
        // stays.
        const bool idle = world_frame_counter - record->lastUsed > RES_UNLOAD_FRAMES;
        const bool queued = (record->flags & RIF_IN_LOAD_QUEUE) != 0;
        // Game instances can be unloaded even with RIF_UNREPRODUCABLE set; for other types the
        // flag keeps the record loaded.
        const bool reproducible = type == UC_IGAME || (record->flags & RIF_UNREPRODUCABLE) == 0;
        if (!idle || queued || !reproducible) {
            continue;
        }
        ++res_statistics.unloaded;
        moveToUnloaded(record);
        record->unload(0);
        if (below_minimum(type)) {
            return;
        }
        // The unload may have changed the list: start again from its front.
        next = firstInList(type, RES_LIST_LOADED);
    }
}

void ResourceEngine::enforceBudgets() {
    res_statistics.scannedInUse = 0;
    res_statistics.scannedLoaded = 0;
    res_statistics.unloaded = 0;
    // Type 0 is UC_INVALID and is skipped.
    for (uint32_t type = 1; type < RES_TYPE_COUNT; ++type) {
        Resource* next = nullptr;
        for (Resource* record = firstInList(type, RES_LIST_IN_USE); record != nullptr;
             record = next) {
            next = nextInTypeList(record);
            ++res_statistics.scannedInUse;
            if (world_frame_counter - record->lastUsed > RES_IDLE_FRAMES) {
                record->requestDetail(0.0f);
                moveToLoaded(record);
            }
        }
        // Tested after the scan above, so records that just became idle are already in the loaded
        // list.
        if (over_maximum(type)) {
            unloadOverBudget(type);
        }
    }
}

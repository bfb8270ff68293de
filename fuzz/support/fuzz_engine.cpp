#include "fuzz/support/fuzz_engine.h"

#include "physics/PhysicsWorld.h"
#include "physics/phys_resource_services.h"
#include "platform/sys_clock.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "resources/world_frame_counter.h"
#include "world/world_services.h"

#include <vector>

namespace {

bool installed = false;

// The ids of the records in tree order, the root's own record left out.
std::vector<std::uint32_t> record_ids() {
    std::vector<std::uint32_t> ids;
    std::vector<Resource*> pending;
    for (Resource* top = res_engine.root(); top != nullptr; top = top->nextSibling()) {
        pending.push_back(top);
    }
    while (!pending.empty()) {
        Resource* record = pending.back();
        pending.pop_back();
        if (record->id != 0) {
            ids.push_back(record->id);
        }
        for (Resource* child = record->firstChild(); child != nullptr;
             child = child->nextSibling()) {
            pending.push_back(child);
        }
    }
    return ids;
}

} // namespace

void fuzz_engine_start() {
    if (!installed) {
        installed = true;
        world_install_services();
        phys_install_resource_services();
        phys_world->init();
    }
    world_frame_counter = 1;
    res_engine.init();
}

void fuzz_engine_stop() {
    res_engine.deinit();
}

void fuzz_engine_load_all(bool background) {
    const float later = background ? 1.0f : 0.0f;
    for (std::uint32_t id : record_ids()) {
        ResourceRef handle;
        if (handle.set(id) != nullptr) {
            handle.acquire(ACQ_SELF, 1.0f, later, later);
        }
        handle.release();
    }
    // Background reads finish on the reader thread; each pass takes what has
    // arrived.
    while (background && res_engine.loadRequests().firstActive() != nullptr) {
        res_engine.processLoads();
        sys_os_sleep(0);
    }
    // One frame's updates of what loaded, the world-tree moves and the budgets.
    res_engine.processUpdates();
}

/*
 * Holds the start shared by the run-time creators: take an id, default the alias, create the
 * record, and return the id if that fails. Id 0 means that none was left.
 */
#include "resources/res_create_common.h"

#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"

namespace {

// Takes a run-time id into descriptor and defaults its alias; 0 when none is
// left.
uint32_t take_id(ResourceDescriptor& descriptor, const char* defaultAlias) {
    uint32_t id = res_engine.allocRuntimeId();
    if (id == 0) {
        return 0;
    }
    // The descriptor is written only once an id is there, so a failure leaves it as the caller set
    // it.
    descriptor.id = id;
    if (descriptor.alias == nullptr) {
        descriptor.alias = defaultAlias;
    }
    return id;
}

// Passes the record through, so that each creation call below can be wrapped in it and share one
// failure path.
Resource* checked(Resource* record, uint32_t id) {
    if (record == nullptr) {
        // No record carries the id, so nothing else would give it back.
        res_engine.freeRuntimeId(id);
    }
    return record;
}

} // namespace

Resource* res_create_record(ResourceRef& parent, ResourceDescriptor& descriptor,
                            const char* defaultAlias, const Bound* bound) {
    uint32_t id = take_id(descriptor, defaultAlias);
    if (id == 0) {
        return nullptr;
    }
    // A resolved parent is handed over as a record; otherwise just its id is passed on.
    if (Resource* target = parent.getResource()) {
        return checked(res_engine.createChild(id, target->id, descriptor, bound, 0, target), id);
    }
    return checked(res_engine.createResource(id, parent.id(), descriptor, bound, 0), id);
}

Resource* res_create_record_under_id(uint32_t parentId, ResourceDescriptor& descriptor,
                                     const char* defaultAlias, const Bound* bound) {
    uint32_t id = take_id(descriptor, defaultAlias);
    if (id == 0) {
        return nullptr;
    }
    return checked(res_engine.createResource(id, parentId, descriptor, bound, 0), id);
}

/*
 * Keeps a handle in step with its target's reference list: a target is taken on through link and
 * left through release. Since link expects an unlinked handle, a bound one is released first.
 * Lookups by id go through res_engine, and what they find is linked the same way.
 */
#include "resources/ResourceRef.h"

#include "resources/ResourceEngine.h"

void ResourceRef::link(Resource* record) {
    record->references.add(this);
    refId = record->id;
}

// The list removal comes first, while the neighbour pointers are still set; an unresolved handle
// has no target and only loses its id.
void ResourceRef::release() {
    if (targetRecord != nullptr) {
        targetRecord->references.remove(this);
    }
    previousRef = nullptr;
    nextRef = nullptr;
    refId = 0;
    targetRecord = nullptr;
}

Resource* ResourceRef::set(uint32_t id) {
    return setOfType(id, 0);
}

Resource* ResourceRef::setOfType(uint32_t id, uint32_t type) {
    release();
    if (id == 0) {
        return nullptr;
    }
    Resource* record = res_engine.getById(id, type);
    if (record != nullptr) {
        link(record);
    }
    return record;
}

void ResourceRef::bind(Resource* record) {
    if (record == targetRecord) {
        return;
    }
    release();
    if (record != nullptr) {
        link(record);
    }
}

// An id without a target goes through set, so when the lookup fails this handle ends empty
// although other keeps its id.
void ResourceRef::assign(const ResourceRef& other) {
    if (other.targetRecord != nullptr) {
        bind(other.targetRecord);
    } else if (other.refId != 0) {
        set(other.refId);
    } else {
        release();
    }
}

Resource* ResourceRef::resolve(uint32_t flags) {
    (void)flags;
    Resource* record = res_engine.getById(refId, 0);
    if (record != nullptr) {
        link(record);
        return record;
    }
    if (res_is_runtime_id(refId)) {
        refId = 0;
    }
    return nullptr;
}

Resource* ResourceRef::reresolve(uint32_t flags) {
    (void)flags;
    // Held in a local because release zeroes refId before the new link is made.
    uint32_t id = refId;
    Resource* record = res_engine.getById(id, 0);
    if (record != nullptr) {
        if (record != targetRecord) {
            release();
            link(record);
        }
        refId = id;
        return record;
    }
    if (res_is_runtime_id(id)) {
        release();
    }
    return nullptr;
}

ResourceData* ResourceRef::acquire(uint32_t flags, float detail, float b, float c) {
    if (targetRecord == nullptr && refId == 0) {
        return nullptr;
    }
    Resource* record = getResource(flags);
    if (record == nullptr) {
        return nullptr;
    }
    // Always the record itself, so flags 0 still loads it.
    return record->acquire(nullptr, flags | ACQ_SELF, detail, b, c);
}

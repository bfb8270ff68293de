/*
 * Copies a record into a new sibling with a run-time id of its own. The empty record is created
 * first and the data copied into it afterwards; if that fails, the new record is deleted and the
 * caller gets null.
 */
#include "resources/InstanceResource.h"
#include "resources/Resource.h"
#include "resources/ResourceData.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"

Resource* Resource::clone() {
    uint32_t newId = res_engine.allocRuntimeId();
    if (newId == 0) {
        return nullptr;
    }
    ResourceDescriptor descriptor;
    descriptor.type = type;
    descriptor.id = newId;
    descriptor.flags = flags;
    descriptor.alias = alias;
    Resource* parent = parentRecord();
    // Only an instance has a bound to pass on.
    const Bound* given = isInstance() ? &static_cast<InstanceResource*>(this)->bound : nullptr;
    Resource* copy = res_engine.createChild(newId, parent != nullptr ? parent->id : 0, descriptor,
                                            given, 0, parent);
    if (copy == nullptr) {
        res_engine.freeRuntimeId(newId);
        return nullptr;
    }
    copy->requestFrame = requestFrame;
    ResourceRef handle;
    handle.bind(this);
    ResourceData* source = handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    ResourceData* target = copy->getData(1.0f);
    // copyTo may refuse, as a texture's data does while it has no texture object.
    if (source != nullptr && target != nullptr && source->copyTo(target) != 0) {
        copy->flags |= RIF_UNREPRODUCABLE;
        copy->setLoaded(1);
        copy->detail = detail;
        return copy;
    }
    // The id is not given back by hand here, unlike above, because a record carries it by now.
    delete copy;
    return nullptr;
}

#include "resources/res_create_common.h"

#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"

Resource* res_create_record(ResourceRef& parent, ResourceDescriptor& descriptor,
                            const char* defaultAlias, const Bound* bound) {
    uint32_t id = res_engine.allocRuntimeId();
    if (id == 0) {
        return nullptr;
    }
    descriptor.id = id;
    if (descriptor.alias == nullptr) {
        descriptor.alias = defaultAlias;
    }
    Resource* record = nullptr;
    if (Resource* target = parent.getResource()) {
        record = res_engine.createChild(id, target->id, descriptor, bound, 0, target);
    } else {
        record = res_engine.createResource(id, parent.id(), descriptor, bound, 0);
    }
    if (record == nullptr) {
        // No record carries the id, so nothing else would give it back.
        res_engine.freeRuntimeId(id);
    }
    return record;
}

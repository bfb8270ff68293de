/*
 * Makes a texture record that takes over the description block as its data.
 */
#include "platform/sys_memory.h"
#include "resources/Resource.h"
#include "resources/res_create.h"
#include "resources/res_create_common.h"
#include "resources/res_types.h"

Resource* res_create_texture(ResourceRef& parent, void* description, uint32_t length) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_TEXTURE;
    descriptor.flags = RIF_UNREPRODUCABLE;
    descriptor.dataOffset = reinterpret_cast<uintptr_t>(description);
    // A null description forces the length to 0, whatever the caller passed.
    descriptor.dataLength = description != nullptr ? length : 0;
    Resource* record = res_create_record(parent, descriptor, "_texture", nullptr);
    // The block is freed on failure too, so the caller must not use or free it after a null
    // result.
    if (record == nullptr) {
        sys_free(description);
    }
    return record;
}

#include "world/types/world_type_info.h"

#include "platform/Vector3.h"
#include "platform/sys_token.h"
#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "world/GameWorld.h"

int32_t world_info_bind_out(ResourceRef& handle, int32_t argument) {
    Resource* record = handle.getResource();
    if (auto* out = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE))) {
        if (record != nullptr) {
            out->bind(record);
        } else {
            out->release();
        }
    }
    return static_cast<int32_t>(record != nullptr ? handle.id() : 0);
}

int32_t world_info_write_vector(const Vector3& value, int32_t argument) {
    auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR));
    if (out == nullptr) {
        return 0;
    }
    *out = value;
    return 1;
}

void world_destroy_handle(ResourceRef& handle) {
    if (handle.getResource() != nullptr) {
        world_game.queueDestroy(handle);
    }
}

int world_create_render(ResourceRef& handle, ResourceRef& parent, ResourceRef& type,
                        const char* alias) {
    Resource* made = res_create_render_instance(parent, type, alias, 0, nullptr);
    if (made == nullptr) {
        return 0;
    }
    handle.bind(made);
    return 1;
}

/*
 * Carries getInfo answers across the token boundary: two helpers write a result through the
 * caller's out token, and the third asks an object's tree root and resolves the token it answers
 * with.
 */
#include "world/types/world_type_info.h"

#include "platform/Vector3.h"
#include "platform/sys_token.h"
#include "resources/ResourceRef.h"
#include "world/GameWorld.h"

int32_t world_info_bind_out(ResourceRef& handle, int32_t argument) {
    Resource* record = handle.getResource();
    if (auto* out = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE))) {
        if (record != nullptr) {
            out->bind(record);
        } else {
            // An empty source also empties the caller's handle, so no earlier binding is mistaken
            // for the answer.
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

void* world_info_root_token(ResourceRef& object, int code, int kind) {
    ResourceRef root;
    if (object.getWorldTreeRoot(&root) == 0) {
        return nullptr;
    }
    return sys_token_get(world_game.getInfo(root, code, 0), kind);
}

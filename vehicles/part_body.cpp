/*
 * Helpers that lead from a resource handle or a slot to the part record behind it, destroy private
 * resource copies, and put text queries to game objects. The slot lookup builds on the record
 * lookup, so both report the type alike.
 */
#include "vehicles/part_body.h"

#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceData.h"
#include "resources/ResourceRef.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartType.h"
#include "world/GameWorld.h"
#include "world/world_object.h"

void car_part_destroy_private(ResourceRef& own, ResourceRef& shared) {
    // An own handle that carries the shared id must not be destroyed here, since the type still
    // uses that resource.
    if (own.getResource() != nullptr && res_is_runtime_id(own.id()) && own.id() != shared.id()) {
        world_game.queueDestroy(own);
    }
    own.release();
}

PartInstance* car_part_record(ResourceRef& object, PartType** type) {
    GameInstanceData* data =
        object.getResource() != nullptr ? world_acquire_object(object) : nullptr;
    PartType* part = data != nullptr ? PartType::partTypeOf(world_native_type_of(data)) : nullptr;
    if (type != nullptr) {
        *type = part;
    }
    // A non-null part implies that data is non-null too.
    return part != nullptr ? static_cast<PartInstance*>(data->nativeInstance) : nullptr;
}

PartInstance* car_slot_child(SlotInstance& slot, PartType** type) {
    if ((slot.flags & SLOT_HOLDS_CHILD) == 0) {
        if (type != nullptr) {
            *type = nullptr;
        }
        return nullptr;
    }
    return car_part_record(slot.link, type);
}

int32_t car_part_ask_pair(ResourceRef& object, int code, int32_t typeId, int32_t slotId) {
    char text[32];
    sys_snprintf(text, static_cast<int>(sizeof(text)), "%d %d", typeId, slotId);
    int32_t token = sys_token_of(text, TOKEN_TEXT);
    int32_t answer = world_game.getInfo(object, code, token);
    // The token names this stack buffer, so it has to be dropped before the function returns.
    sys_token_drop(text);
    return answer;
}

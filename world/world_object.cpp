/*
 * Turns handles into the data behind them, checking at each step that the record is of the
 * expected kind. The route to a native type runs from the object's data through its type handle to
 * the type's data, and a gap anywhere on it gives null.
 */
#include "world/world_object.h"

#include "resources/GameInstanceResource.h"
#include "resources/GameTypeData.h"
#include "resources/res_types.h"

bool world_is_game_instance(const Resource* record) {
    return record != nullptr && record->type == UC_IGAME;
}

GameInstanceData* world_acquire_object(ResourceRef& handle) {
    // A handle without an id may still have a target, so it counts as empty only when both are
    // missing.
    if (handle.id() == 0 && handle.target() == nullptr) {
        return nullptr;
    }
    if (!world_is_game_instance(handle.getResource())) {
        return nullptr;
    }
    // The cast checks nothing itself; it relies on the record type tested above.
    return static_cast<GameInstanceData*>(handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
}

GameTypeData* world_acquire_type(GameInstanceData* data) {
    if (data == nullptr) {
        return nullptr;
    }
    Resource* type = data->gameType.getResource();
    if (type == nullptr || type->type != UC_TGAME) {
        return nullptr;
    }
    return static_cast<GameTypeData*>(data->gameType.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
}

GameType* world_native_type_of(GameInstanceData* data) {
    if (data == nullptr || data->nativeInstance == nullptr) {
        return nullptr;
    }
    GameTypeData* typeData = world_acquire_type(data);
    return typeData != nullptr ? typeData->nativeType : nullptr;
}

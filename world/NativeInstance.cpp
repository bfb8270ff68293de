/*
 * Forwards each operation on a native record to the game type of its object. The type is looked up
 * again through self on every call and is not kept in the record, so no stale type pointer can be
 * used.
 */
#include "world/NativeInstance.h"

#include "resources/GameInstanceData.h"
#include "resources/GameTypeData.h"
#include "world/GameType.h"
#include "world/world_object.h"

namespace {

// Null also when the type's data loaded but holds no nativeType, so callers need just this one
// test.
GameType* type_of(ResourceRef& self) {
    GameInstanceData* data = world_acquire_object(self);
    if (data == nullptr) {
        return nullptr;
    }
    GameTypeData* typeData = world_acquire_type(data);
    return typeData != nullptr ? typeData->nativeType : nullptr;
}

} // namespace

void NativeInstance::animate(float dt) {
    if (GameType* type = type_of(self)) {
        type->animate(this, dt);
    }
}

int32_t NativeInstance::getInfo(int code, int32_t argument) {
    GameType* type = type_of(self);
    return type != nullptr ? type->getInfo(this, code, argument) : 0;
}

void NativeInstance::sendCreateInfo() {
    if (GameType* type = type_of(self)) {
        type->sendCreateInfo(this);
    }
}

void NativeInstance::createNetNode(DynamicNode* remoteNode) {
    if (GameType* type = type_of(self)) {
        type->createNetNode(this, remoteNode);
    }
}

void NativeInstance::releaseNetNode() {
    if (GameType* type = type_of(self)) {
        type->releaseNetNode(this);
    }
}

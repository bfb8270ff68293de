/*
 * Answers a numbered question about a game object by passing it to the object's native type or,
 * when the object has no native instance, to its script; an object with neither answers 0.
 */
#include "resources/GameInstanceData.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/world_call_method.h"
#include "world/world_object.h"

int32_t GameWorld::getInfo(ResourceRef& object, int code, int32_t argument) {
    GameInstanceData* data = world_acquire_object(object);
    if (data == nullptr) {
        return 0;
    }
    if (data->nativeInstance != nullptr) {
        GameType* type = world_native_type_of(data);
        // A native instance whose type is missing answers 0; the script half is not asked instead.
        return type != nullptr ? type->getInfo(data->nativeInstance, code, argument) : 0;
    }
    if (data->scriptObject != nullptr) {
        // Scripts are asked for the code alone.
        return world_call_method(data, "getInfo", WORLD_ARG_INT, code, WORLD_ARG_END);
    }
    return 0;
}

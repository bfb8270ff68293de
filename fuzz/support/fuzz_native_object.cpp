#include "fuzz/support/fuzz_native_object.h"

#include "resources/ResourceDescriptor.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"
#include "world/GameType.h"
#include "world/GameWorld.h"

void fuzz_place_native_object(GameType* type, const char* params,
                              void (*use)(GameType* type, NativeInstance* record)) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_IGAME;
    descriptor.id = res_engine.allocRuntimeId();
    descriptor.flags = RIF_INSTANCE | RIF_OBJECT;
    ResourceRef object;
    object.bind(
        res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, res_engine.root()));
    NativeInstance* record = type->createInstance(object, params);
    if (record != nullptr) {
        if (use != nullptr) {
            use(type, record);
        }
        type->destroyInstance(record, 0);
    }
    world_game.queueDestroy(object);
    world_game.flushQueues();
}

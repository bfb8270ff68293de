#include "fuzz/support/fuzz_descriptor_type.h"

#include "fuzz/support/fuzz_held_text.h"
#include "fuzz/support/fuzz_physics.h"
#include "fuzz/support/fuzz_report.h"
#include "resources/ResourceDescriptor.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/NativeInstance.h"
#include "world/world_services.h"

namespace {

const char* const kErrors[] = {"Fatal! Missing mesh file", nullptr};

void start_once() {
    if (fuzz_physics_start(true)) {
        world_install_services();
    }
}

} // namespace

void fuzz_descriptor_type(const uint8_t* data, size_t size, FuzzTypeFactory factory,
                          const char* params) {
    start_once();
    fuzz_begin_input();
    FuzzHeldText held;
    if (!fuzz_hold_text(data, size, held)) {
        return;
    }
    GameType* type = factory(held.creation, nullptr);
    if (type != nullptr) {
        type->load();
        // The object's record, without the type in its data: the type's own
        // destroyInstance ends the object's record here.
        ResourceDescriptor descriptor;
        descriptor.type = UC_IGAME;
        descriptor.id = res_engine.allocRuntimeId();
        descriptor.flags = RIF_INSTANCE | RIF_OBJECT;
        ResourceRef object;
        object.bind(
            res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, res_engine.root()));
        NativeInstance* record = type->createInstance(object, params);
        if (record != nullptr) {
            // Mode 1: the object is being deleted (a ped refuses anything less).
            type->destroyInstance(record, 1);
        }
        world_game.queueDestroy(object);
        world_game.flushQueues();
        // The timers of the object that went are dropped as the next
        // sub-step would drop them.
        world_game.runTimers();
        delete type;
    }
    fuzz_release_text(held);
    fuzz_expect_fatal(kErrors);
}

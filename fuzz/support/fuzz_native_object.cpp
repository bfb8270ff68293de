/*
 * Takes a native game type through one whole life per input, from the held text to deletion, with
 * one object created and destroyed in between. Fatal reports on the way do not stop the run; they
 * are judged at the end.
 */
#include "fuzz/support/fuzz_native_object.h"

#include "fuzz/support/fuzz_held_text.h"
#include "fuzz/support/fuzz_physics.h"
#include "fuzz/support/fuzz_report.h"
#include "resources/ResourceDescriptor.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/world_services.h"

namespace {

void place(GameType* type, const char* params, void (*use)(GameType*, NativeInstance*)) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_IGAME;
    descriptor.id = res_engine.allocRuntimeId();
    descriptor.flags = RIF_INSTANCE | RIF_OBJECT;
    ResourceRef object;
    object.bind(
        res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, res_engine.root()));
    // A null record skips only the use and destroyInstance; the object made above still goes
    // through the world's queues.
    NativeInstance* record = type->createInstance(object, params);
    if (record != nullptr) {
        if (use != nullptr) {
            use(type, record);
        }
        type->destroyInstance(record, 0);
    }
    world_game.queueDestroy(object);
    world_game.flushQueues();
    // The timers of the object that went are dropped as the next sub-step
    // would drop them.
    world_game.runTimers();
}

} // namespace

int fuzz_descriptor_input(const uint8_t* data, size_t size,
                          GameType* (*factory)(const char* parameters, Resource* gameType),
                          const char* params, void (*use)(GameType* type, NativeInstance* record),
                          const char* const* errors) {
    // True only on the call that did the start, so the services are installed once per process as
    // well.
    if (fuzz_physics_start(true)) {
        world_install_services();
    }
    // Comes after the start-up, so that a report made there is not counted against this input.
    fuzz_begin_input();
    FuzzHeldText held;
    if (!fuzz_hold_text(data, size, held)) {
        return 0;
    }
    GameType* type = factory(held.creation, nullptr);
    if (type != nullptr) {
        type->load();
        place(type, params, use);
        delete type;
    }
    // The text outlives the type, because the creation text given to the factory names it only by
    // token.
    fuzz_release_text(held);
    // Checked last, so that reports from the type's deletion count too.
    fuzz_expect_fatal(errors);
    return 0;
}

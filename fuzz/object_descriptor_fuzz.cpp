// Object descriptors (".cfg" texts of the "object" native type, and of the
// "ped" type, which reads them with its own keyword table) as a game type's
// "KCFG" chunk hands them over: a NUL-ended copy named by a TOKEN_TEXT token,
// "- N L" as the creation text, then for each of the two types its load
// (every keyword handler and the physics definitions they make), one object
// placed from it (bodies, compound attachments and their mass), walked once
// by reCreate and destroyed by a forced unload, the type's unload and
// deletion. The fuzz folder holds "Meshes\hull.msh" (the cube
// from 0 to 2), which descriptors may name as a shape; any other mesh file is
// missing.

#include "fuzz/support/fuzz_held_text.h"
#include "fuzz/support/fuzz_physics.h"
#include "fuzz/support/fuzz_report.h"
#include "physics/PhysicsWorld.h"
#include "platform/ArgPack.h"
#include "resources/ResourceDescriptor.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"
#include "world/GameWorld.h"
#include "world/types/ObjectType.h"
#include "world/types/PedType.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstdint>

namespace {

// A shape's mesh file that is not there is the physics' own fatal error.
const char* const kErrors[] = {"Fatal! Missing mesh file", nullptr};

void start_once() {
    if (fuzz_physics_start(true)) {
        world_install_services();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    fuzz_begin_input();
    FuzzHeldText held;
    if (!fuzz_hold_text(data, size, held)) {
        return 0;
    }
    for (GameType* (*factory)(const char*, Resource*) :
         {world_make_object_type, world_make_ped_type}) {
        GameType* type = factory(held.creation, nullptr);
        if (type == nullptr) {
            continue;
        }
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
        NativeInstance* record = type->createInstance(object, "1,2,3,0.5,0,0");
        if (record != nullptr) {
            ArgPack walk;
            walk.build("fffffff", 2.0, 0.0, 3.0, 0.5, 0.0, 0.0, 1.5);
            type->reCreate(record, &walk);
            type->destroyInstance(record, 1);
        }
        world_game.queueDestroy(object);
        world_game.flushQueues();
        delete type;
    }
    fuzz_release_text(held);
    fuzz_expect_fatal(kErrors);
    return 0;
}

// Object descriptors (".cfg" texts of the "object" native type) as a game
// type's "KCFG" chunk hands them over: a NUL-ended copy named by a TOKEN_TEXT
// token, "- N L" as the creation text, then the type's load (every keyword
// handler and the physics definitions they make), one object placed from it
// (bodies, compound attachments and their mass) and destroyed, the type's
// unload and deletion. The fuzz folder holds "Meshes\hull.msh" (the cube
// from 0 to 2), which descriptors may name as a shape; any other mesh file is
// missing.

#include "fuzz/support/fuzz_held_text.h"
#include "fuzz/support/fuzz_native_object.h"
#include "fuzz/support/fuzz_physics.h"
#include "fuzz/support/fuzz_report.h"
#include "physics/PhysicsWorld.h"
#include "world/types/ObjectType.h"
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
    GameType* type = world_make_object_type(held.creation, nullptr);
    if (type != nullptr) {
        type->load();
        fuzz_place_native_object(type, "1,2,3,0.5,0,0", nullptr);
        delete type;
    }
    fuzz_release_text(held);
    fuzz_expect_fatal(kErrors);
    return 0;
}

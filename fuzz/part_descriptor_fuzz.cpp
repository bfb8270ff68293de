// Part descriptors (".cfg" texts of the "part" native type) as a game type's
// "KCFG" chunk hands them over: a NUL-ended copy named by a TOKEN_TEXT token,
// "- N L" as the creation text, then the type's load (every keyword handler,
// the physics definitions they make and the slot placement), unload and
// deletion. The fuzz folder holds "Meshes\hull.msh" (the cube from 0 to 2),
// which descriptors may name as a shape; any other mesh file is missing.

#include "fuzz/support/fuzz_held_text.h"
#include "fuzz/support/fuzz_physics.h"
#include "fuzz/support/fuzz_report.h"
#include "vehicles/PartType.h"

#include <cstddef>
#include <cstdint>

namespace {

// A shape's mesh file that is not there is the physics' own fatal error.
const char* const kErrors[] = {"Fatal! Missing mesh file", nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_physics_start(true);
    fuzz_begin_input();
    FuzzHeldText held;
    if (!fuzz_hold_text(data, size, held)) {
        return 0;
    }
    GameType* type = car_make_part_type(held.creation, nullptr);
    if (type != nullptr) {
        type->load();
        delete type;
    }
    fuzz_release_text(held);
    fuzz_expect_fatal(kErrors);
    return 0;
}

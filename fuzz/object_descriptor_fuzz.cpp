// Object descriptors (".cfg" texts of the "object" native type) as a game
// type's "KCFG" chunk hands them over: a NUL-ended copy named by a TOKEN_TEXT
// token, "- N L" as the creation text, then the type's load (every keyword
// handler and the physics definitions they make), one object placed from it
// (bodies, compound attachments and their mass) and destroyed, the type's
// unload and deletion. The fuzz folder holds "Meshes\hull.msh" (the cube
// from 0 to 2), which descriptors may name as a shape; any other mesh file is
// missing.

#include "fuzz/support/fuzz_native_object.h"
#include "world/types/ObjectType.h"

#include <cstddef>
#include <cstdint>

namespace {

// A shape's mesh file that is not there is the physics' own fatal error.
const char* const kErrors[] = {"Fatal! Missing mesh file", nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_descriptor_input(data, size, world_make_object_type, "1,2,3,0.5,0,0", nullptr,
                                 kErrors);
}

// Object descriptors (".cfg" texts of the "object" native type, and of the
// "ped" type, which reads them with its own keyword table) as a game type's
// "KCFG" chunk hands them over, for each of the two types: the type's load
// (every keyword handler and the physics definitions they make), one object
// placed from it (bodies, compound attachments and their mass) and
// destroyed, the type's unload and deletion. The fuzz folder holds
// "Meshes\hull.msh" (the cube from 0 to 2), which descriptors may name as a
// shape; any other mesh file is missing.

#include "fuzz/support/fuzz_descriptor_type.h"
#include "world/types/ObjectType.h"
#include "world/types/PedType.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_descriptor_type(data, size, world_make_object_type, "1,2,3,0.5,0,0");
    fuzz_descriptor_type(data, size, world_make_ped_type, "1,2,3,0.5,0,0");
    return 0;
}

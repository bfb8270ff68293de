// Ground surface files, read from a file as a ground's creation reads the one
// its parameters name: the surface count, record size and names checked, one
// material sub-shape per surface added to the ground's definition, and the
// ground's surface handles made.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_physics.h"
#include "fuzz/support/fuzz_report.h"
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "resources/ResourceEngine.h"
#include "world/types/GroundType.h"

#include <cstddef>
#include <cstdint>

namespace {

// The reader has no fatal error of its own.
const char* const kErrors[] = {nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_physics_start(false);
    fuzz_begin_input();
    // Every surface costs a sub-shape: a bigger file is a memory test only.
    if (size > 0x10000 || fuzz_write_file("surfaces.bin", data, size) != 0) {
        return 0;
    }
    BodyDefinition* definition =
        phys_world->createDefinition(0.0f, SHAPE_NONE, 0.0f, 0.0f, 0.0f, nullptr);
    if (definition == nullptr) {
        return 0;
    }
    auto* ground = new GroundInstance;
    world_ground_surfaces(ground, definition, "surfaces.bin", 1.0f);
    CollisionShape* shape = definition->collisionShape();
    if (ground->surfaceCount < 1 || shape == nullptr ||
        (shape->materialCount != 0 && shape->materialCount != ground->surfaceCount)) {
        __builtin_trap();
    }
    delete ground;
    phys_world->destroyDefinition(definition);
    fuzz_expect_fatal(kErrors);
    return 0;
}

// Collision mesh files as physics reads them: the bytes are a mesh file in the
// working folder, from which body definitions of both mesh shapes are made, a
// convex hull (its core, mass properties and centre) and a triangle mesh, and
// destroyed again.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

const char* const kErrors[] = {"Fatal! Missing mesh file:", "Fatal! Invalid mesh file:", nullptr};

bool started = false;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (!started) {
        started = true;
        phys_world->init();
    }
    if (fuzz_write_file("shape.msh", data, size) != 0) {
        return 0;
    }
    for (int type : {SHAPE_HULL, SHAPE_MESH}) {
        BodyDefinition* definition = phys_world->createDefinition(1.0f, type, 0, 0, 0, "shape.msh");
        phys_world->destroyDefinition(definition);
        if (fuzz_fatal_count() != 0) {
            break;
        }
    }
    fuzz_expect_fatal(kErrors);
    return 0;
}

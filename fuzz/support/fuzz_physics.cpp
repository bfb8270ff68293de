/*
 * Performs a one-time start behind a static flag, so hullMesh has an effect only on the first
 * call.
 */
#include "fuzz/support/fuzz_physics.h"

#include "fuzz/support/fuzz_folder.h"
#include "physics/PhysicsWorld.h"
#include "resources/ResourceEngine.h"
#include "tests/fixtures/hull_mesh_file.h"

#include <filesystem>

bool fuzz_physics_start(bool hullMesh) {
    static bool started = false;
    if (started) {
        return false;
    }
    started = true;
    // Entered before the mesh is written, whose path is relative to the current directory.
    fuzz_folder();
    if (hullMesh) {
        std::filesystem::create_directories("Meshes");
        write_hull_mesh("Meshes/hull.msh");
    }
    res_engine.init();
    phys_world->init();
    return true;
}

// Part descriptors (".cfg" texts of the "part" native type) as a game type's
// "KCFG" chunk hands them over: a NUL-ended copy named by a TOKEN_TEXT token,
// "- N L" as the creation text, then the type's load (every keyword handler,
// the physics definitions they make and the slot placement), unload and
// deletion. The fuzz folder holds "Meshes\hull.msh" (the cube from 0 to 2),
// which descriptors may name as a shape; any other mesh file is missing.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "physics/PhysicsWorld.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/ResourceEngine.h"
#include "tests/fixtures/convex_meshes.h"
#include "tests/fixtures/mesh_file_writer.h"
#include "vehicles/PartType.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

// A shape's mesh file that is not there is the physics' own fatal error.
const char* const kErrors[] = {"Fatal! Missing mesh file", nullptr};

void start_once() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    fuzz_folder();
    std::filesystem::create_directories("Meshes");
    TriangleMesh cube = box_mesh(Vector3{0, 0, 0}, Vector3{2, 2, 2});
    MeshSection section;
    section.positions = cube.vertices;
    for (const MeshTriangle& face : cube.faces) {
        section.indices.insert(section.indices.end(), face.corners, face.corners + 3);
    }
    MeshFileWriter writer(3);
    writer.section(section);
    writer.end();
    writer.save("Meshes/hull.msh");
    res_engine.init();
    phys_world->init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    fuzz_begin_input();
    if (size > 0x100000) {
        return 0;
    }
    const int length = static_cast<int>(size);
    char* text = static_cast<char*>(sys_alloc(length + 1));
    if (text == nullptr) {
        return 0;
    }
    if (size > 0) {
        std::memcpy(text, data, size);
    }
    text[length] = 0;
    char creation[48];
    sys_snprintf(creation, static_cast<int>(sizeof(creation)), "- %d %d",
                 sys_token_of(text, TOKEN_TEXT), length);
    GameType* type = car_make_part_type(creation, nullptr);
    if (type != nullptr) {
        type->load();
        delete type;
    }
    sys_token_drop(text);
    sys_free(text);
    fuzz_expect_fatal(kErrors);
    return 0;
}

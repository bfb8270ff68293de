// collision_mesh_seeds FOLDER: mesh files of the shapes the physics tests use,
// written by the test suite's mesh writer in every version and layout the
// collision mesh reader knows.

#include "fuzz/support/fuzz_seeds.h"
#include "tests/fixtures/convex_meshes.h"
#include "tests/fixtures/mesh_file_writer.h"

#include <string>

namespace {

// Flattens the faces into one index list, three corners per face, counted from this mesh's own
// first vertex. With uv false the section's uv list stays empty.
MeshFileSection section_of(const TriangleMesh& mesh, bool uv) {
    MeshFileSection section;
    section.positions = mesh.vertices;
    for (const MeshTriangle& face : mesh.faces) {
        section.indices.insert(section.indices.end(), face.corners, face.corners + 3);
    }
    if (uv) {
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            // Made-up coordinates that vary from vertex to vertex and go below 0 and above 1:
            // vertex 4 gets -0.25 and 3.0.
            section.uv.push_back({float(i % 3) - 1.25f, float(i % 5) * 0.75f});
        }
    }
    return section;
}

// Ends the writer before its bytes are taken, so all sections must have been added by then and a
// writer should come here once.
bool write(const std::string& folder, const char* name, MeshFileWriter& writer) {
    writer.end();
    return fuzz_seed_write(folder, name, writer.bytes);
}

bool write_seeds(const std::string& folder) {
    bool ok = true;

    // The writer's argument is the file version, which the seed's name repeats.
    MeshFileWriter box(3);
    box.section(section_of(box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), true));
    ok = write(folder, "box_v3.msh", box) && ok;

    MeshFileWriter strided(3);
    MeshFileSection wide = section_of(octahedron_mesh(1.0f), true);
    // Header size and stride are changed on the section before it is handed to the writer, giving
    // a layout that differs from the one section_of leaves in place.
    wide.headerSize = 64;
    wide.stride = 52;
    strided.section(wide);
    ok = write(folder, "octahedron_v3_stride52.msh", strided) && ok;

    // Two sections in one file, the first without texture coordinates and the second with them, so
    // a reader has to cope with both kinds in one pass.
    MeshFileWriter two(3);
    two.section(section_of(tetrahedron_mesh(), false));
    two.section(section_of(prism_mesh(6, 0.5f, 1.0f), true));
    ok = write(folder, "two_sections_v3.msh", two) && ok;

    MeshFileWriter first(1);
    first.section(section_of(icosphere_mesh(1, 1.0f), true));
    ok = write(folder, "icosphere_v1.msh", first) && ok;

    MeshFileWriter second(2);
    second.section(section_of(seam_box_mesh({0, 0, 0}, {2, 1, 1}), true));
    ok = write(folder, "seam_box_v2.msh", second) && ok;

    // This quad and the single triangle below enclose no volume, an edge case for the hull and
    // mass properties that the fuzz target asks for.
    MeshFileWriter flat(3);
    flat.section(section_of(flat_quad_mesh(), false));
    ok = write(folder, "flat_quad_v3.msh", flat) && ok;

    MeshFileWriter lone(3);
    lone.section(section_of(lone_triangle_mesh(), true));
    ok = write(folder, "lone_triangle_v3.msh", lone) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    return fuzz_seeds_main(argc, argv, write_seeds);
}

/*
 * Writes meshes made in memory to a file and checks the bytes at their offsets. The file holds a
 * magic and a version, then for each section its header, a vertex count, the vertices, a triangle
 * count and 12 bytes for each triangle, and ends with a zero where the next header size would
 * stand.
 */
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "tests/render/MeshTestSupport.h"

#include <vector>

namespace {

std::vector<std::uint8_t> written(Mesh* mesh, const char* name) {
    // EXPECT is used because a fatal assertion cannot stand in a function that returns a value.
    EXPECT_EQ(CM_Write(mesh, name), 1);
    void* bytes = nullptr;
    int length = sys_file_read_all(name, &bytes);
    std::vector<std::uint8_t> file;
    if (length > 0) {
        file.assign(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + length);
    }
    sys_free(bytes);
    return file;
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& file, std::size_t at) {
    // An offset past the end gives a marker value, so a short file fails the comparison instead of
    // being read out of bounds.
    return at + 4 <= file.size() ? sys_read_u32le(&file[at]) : 0xDEADBEEFu;
}

TEST(CM_Write, AnEmptyMeshWritesMagicVersionAndTheClosingZero) {
    Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_SKINNED, RND_INDEX_16);
    std::vector<std::uint8_t> file = written(mesh, "empty.msh");
    ASSERT_EQ(file.size(), 12u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "OSTO");
    EXPECT_EQ(u32_at(file, 4), 3u);
    EXPECT_EQ(u32_at(file, 8), 0u);
    EXPECT_EQ(CM_Write(mesh, ""), 0);
    EXPECT_EQ(CM_Write(mesh, nullptr), 0);
    delete mesh;
}

// Two subsets of 3 vertices: N = 6, positions x 10, the second triangle
// numbered 3, 4, 5; V = 44 writes the colour at 40, V = 40 leaves it out.
TEST(CM_Write, SectionsWriteTheirHeaderVerticesAndTriangles) {
    for (int vertexSize : {44, 40}) {
        Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_MESH, RND_INDEX_16);
        MeshMaterial m = rnd_test_material();
        m.vertexSize = vertexSize;
        m.headerSize = 96;
        MeshSection* s = CM_Addsection(mesh, RND_SECTION_FLAGS, m, RND_VF_MESH, RND_INDEX_16, 0, 0);
        rnd_test_subset(s, 3, 3, 0);
        // The second subset's vertices begin at x = 5, which tells them from those of the first.
        rnd_test_subset(s, 3, 3, 5);
        CM_Build(mesh);
        std::vector<std::uint8_t> file = written(mesh, "two.msh");
        const std::size_t v = static_cast<std::size_t>(vertexSize);
        // With 44 bytes a vertex this is 404 in all, with 40 it is 380.
        ASSERT_EQ(file.size(), 8 + 96 + 4 + 6 * v + 4 + 2 * 12 + 4) << vertexSize;
        EXPECT_EQ(u32_at(file, 8), 96u);
        EXPECT_EQ(u32_at(file, 8 + 60), v);
        EXPECT_EQ(u32_at(file, 8 + 96), 6u);
        const std::size_t vertices = 8 + 96 + 4;
        // The fourth vertex: x = 5, y = 0.
        EXPECT_EQ(sys_read_f32le(&file[vertices + 3 * v]), 50.0f);
        // The fifth vertex, 4 bytes in, is its y: 2 in the mesh and 20 in the file.
        EXPECT_EQ(sys_read_f32le(&file[vertices + 4 * v + 4]), 20.0f);
        if (vertexSize == 44) {
            EXPECT_EQ(u32_at(file, vertices + 40), 0xFF000000u);
        }
        const std::size_t triangles = vertices + 6 * v;
        EXPECT_EQ(u32_at(file, triangles), 2u);
        // The second triangle follows the count and the first triangle, 4 + 12 = 16 bytes in. Its
        // indices start again at 0 within its subset, so the writer adds the 3 vertices before it.
        EXPECT_EQ(u32_at(file, triangles + 16), 3u);
        EXPECT_EQ(u32_at(file, triangles + 20), 4u);
        EXPECT_EQ(u32_at(file, triangles + 24), 5u);
        EXPECT_EQ(u32_at(file, triangles + 28), 0u);
        delete mesh;
    }
    rnd_test_wait_for_jobs();
}

} // namespace

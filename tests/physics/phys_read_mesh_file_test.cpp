#include "physics/phys_read_mesh_file.h"

#include "physics/CollisionShape.h"

#include "tests/fixtures/mesh_file_writer.h"
#include "tests/support/WorkFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string read_text(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder named after the running test, shared with its death-test children.
std::string folder_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string("MeshFile.") + info->name();
}

MeshFileWriter triangle_file() {
    MeshFileWriter w(3);
    MeshFileSection s;
    s.positions = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    s.indices = {0, 1, 2};
    w.section(s);
    w.end();
    return w;
}

} // namespace

TEST(MeshFile, NamesResolveThroughTheFileLayer) {
    WorkFolder folder(folder_name());
    std::filesystem::create_directories("Meshes");
    ASSERT_TRUE(triangle_file().save("Meshes/Probe.msh"));
    CollisionShape mesh;
    phys_read_mesh_file("meshes\\PROBE.msh", mesh);
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.triangleCount, 1);
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 1);
    mesh.freeMesh();
}

TEST(MeshFile, AMissingFileIsFatal) {
    WorkFolder folder(folder_name());
    CollisionShape mesh;
    EXPECT_EXIT(phys_read_mesh_file("Meshes\\gone.msh", mesh), testing::ExitedWithCode(255),
                "Fatal! Missing mesh file:");
    EXPECT_EQ(read_text("error.log"), "Fatal! Missing mesh file:\r\n Meshes\\gone.msh\r\n");
}

TEST(MeshFile, AFileWithoutTrianglesOrOfAnUnknownVersionIsFatal) {
    WorkFolder folder(folder_name());
    MeshFileWriter empty(3);
    empty.end();
    ASSERT_TRUE(empty.save("empty.msh"));
    MeshFileWriter future = triangle_file();
    future.bytes[4] = 4;
    ASSERT_TRUE(future.save("future.msh"));
    std::ofstream("zero.msh").close(); // no bytes at all
    for (const char* name : {"empty.msh", "future.msh", "zero.msh"}) {
        CollisionShape mesh;
        EXPECT_EXIT(phys_read_mesh_file(name, mesh), testing::ExitedWithCode(255),
                    "Fatal! Invalid mesh file:");
        EXPECT_EQ(read_text("error.log"),
                  std::string("Fatal! Invalid mesh file:\r\n ") + name + "\r\n");
    }
}

// A file of meshwrite (its positions given in metres, written in
// centimetres) reads back in metres with its triangles.
TEST(MeshFile, ReadsTheMeshesOfMeshwriteInMetres) {
    WorkFolder folder(folder_name());
    std::filesystem::copy_file(std::string(VARNOK_FIXTURE_DIR) + "/meshes/roundtrip.msh",
                               "roundtrip.msh");
    CollisionShape shape;
    phys_read_mesh_file("roundtrip.msh", shape);
    // Section 1: 4 vertices and 2 triangles; section 2: a box of 24 and 12.
    ASSERT_EQ(shape.vertexCount, 28);
    ASSERT_EQ(shape.triangleCount, 14);
    EXPECT_FLOAT_EQ(shape.vertices[3].x, 1.5f);
    EXPECT_FLOAT_EQ(shape.vertices[3].y, 0.25f);
    EXPECT_FLOAT_EQ(shape.vertices[3].z, -1.0f);
    EXPECT_EQ(shape.triangles[1].corners[0], 1u);
    EXPECT_EQ(shape.triangles[1].corners[1], 3u);
    EXPECT_EQ(shape.triangles[1].corners[2], 2u);
    // The box's corners lie 0.25 m from its centre; its triangles follow
    // the first section's four vertices.
    EXPECT_FLOAT_EQ(shape.vertices[4].x, 0.25f);
    EXPECT_EQ(shape.triangles[2].corners[0], 4u);
    // x runs from the box's -0.25 to the quad's 1.5.
    EXPECT_FLOAT_EQ(shape.halfExtents.x, 0.875f);
    shape.freeMesh();
}

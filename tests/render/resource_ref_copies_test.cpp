// The game-side handle operations that preload, copy and save meshes,
// textures and object render types, on the renderer's own objects.
#include "platform/sys_file.h"
#include "platform/sys_jpeg.h"
#include "platform/sys_memory.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/RenderTexture.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourceRef.h"
#include "resources/TextureResource.h"
#include "tests/render/MeshCounts.h"
#include "tests/render/RenderSystemTestEngine.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorkFolder.h"

#include <vector>

namespace {

std::string fixture(const char* folder, const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/" + folder + "/" + name;
}

// Reads a whole file into a vector. A length of zero or less makes the range begin and end at the
// same pointer, so a failed read gives an empty vector, which the caller has to check for.
std::vector<std::uint8_t> bytes_of(const char* name) {
    void* bytes = nullptr;
    int length = sys_file_read_all(name, &bytes);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(bytes),
                                  static_cast<std::uint8_t*>(bytes) + (length > 0 ? length : 0));
    sys_free(bytes);
    return out;
}

// The render system started headless with the mesh, texture and object
// types' own classes, in a folder holding a mesh and a texture file.
class ResourceRefCopies : public RenderSystemTest {
protected:
    void SetUp() override {
        RenderSystemTest::SetUp();
        // The real classes are set after the base SetUp, so they replace what it put in for these
        // types, and before the first record is described, so each record is made by its own
        // class.
        res_set_type_factory(UC_MESH, res_make_mesh);
        res_set_type_factory(UC_TEXTURE, res_make_texture);
        res_set_type_factory(UC_TROBJECT, res_make_object_type);
        ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
        // The files are copied under bare names, the same names that the "sourcefile" lines below
        // use.
        sys_file_copy(fixture("meshes", "roundtrip.msh").c_str(), "roundtrip.msh");
        sys_file_copy(fixture("textures", "smooth.ptx").c_str(), "smooth.ptx");
    }
    // The records go while the renderer that frees their objects still runs.
    void TearDown() override {
        res_engine.releaseAll();
        RenderSystemTest::TearDown();
    }

    static Resource* mesh(const char* file) {
        return described(UC_MESH, std::string("sourcefile ") + file + "\r\n");
    }
    static Resource* texture() { return described(UC_TEXTURE, "sourcefile smooth.ptx\r\n"); }
    // As a member it is made before SetUp copies files into it and goes only after TearDown has
    // released the records.
    WorkFolder folder;
};

// The saved file is read through a second record and compared by its section counts, not byte by
// byte. The check for an empty list matters because two meshes that both failed to load would also
// compare equal.
TEST_F(ResourceRefCopies, ASavedMeshReadsBackToTheSameSections) {
    Resource* source = mesh("roundtrip.msh");
    ResourceRef handle;
    handle.bind(source);
    // The test has not loaded the record, only bound it, so the save has to bring the mesh in by
    // itself.
    EXPECT_EQ(handle.saveMesh("saved.msh"), 1);
    std::vector<int> original = rnd_test_mesh_counts(source);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(rnd_test_mesh_counts(mesh("saved.msh")), original);
    EXPECT_EQ(handle.saveMesh(""), 0);
    // A file that cannot be made (a file stands where its folder would).
    EXPECT_EQ(handle.saveMesh("roundtrip.msh/saved.msh"), 0);
    // A failed save must leave nothing behind as well as return 0.
    EXPECT_FALSE(sys_file_exists("roundtrip.msh/saved.msh"));
    ResourceRef other;
    // A handle bound to a record of another type is refused before a file is made.
    other.bind(texture());
    EXPECT_EQ(other.saveMesh("texture.msh"), 0);
    EXPECT_FALSE(sys_file_exists("texture.msh"));
}

TEST_F(ResourceRefCopies, ASavedTextureIsAJpegOfTheTexturesSize) {
    Resource* record = texture();
    ResourceRef handle;
    handle.bind(record);
    handle.saveTexture("saved.jpg");
    std::vector<std::uint8_t> stream = bytes_of("saved.jpg");
    // Stops the test on a missing or tiny file, which the JPEG reader could not open.
    ASSERT_GT(stream.size(), 48u);
    auto& data = static_cast<TextureResource*>(record)->data;
    ASSERT_NE(data.texture, nullptr);
    // Brings the texture's width and height up to date before they are compared with those in the
    // JPEG header.
    data.texture->querySize();
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    rnd_test_jpeg_open(info, error, stream);
    EXPECT_EQ(static_cast<int>(info.image_width), data.texture->width);
    EXPECT_EQ(static_cast<int>(info.image_height), data.texture->height);
    // Frees what libjpeg allocated for the header; the picture itself is not decoded, as only its
    // size is wanted.
    jpeg_destroy_decompress(&info);
    EXPECT_EQ(handle.saveTexture(""), 0);
    EXPECT_EQ(handle.saveTexture("smooth.ptx/saved.jpg"), 0);
    EXPECT_FALSE(sys_file_exists("smooth.ptx/saved.jpg"));
}

TEST_F(ResourceRefCopies, CachingAnObjectTypeLoadsItsMeshAndEveryTexture) {
    Resource* type = described(UC_TROBJECT, "numbones 1\r\n");
    Resource* shape = mesh("roundtrip.msh");
    Resource* skins[2] = {texture(), texture()};
    auto& object = static_cast<ObjectTypeResource*>(type)->data;
    // The type is marked loaded at detail 1 by hand because its mesh and textures are put straight
    // into its data below, not read from its description.
    type->setLoaded(1);
    type->detail = 1.0f;
    object.mesh.bind(shape);
    // Textures are handed over as resource ids, not pointers. Two separate records of one file
    // show that the whole list is loaded and not just its first entry.
    const std::uint32_t ids[2] = {skins[0]->id, skins[1]->id};
    object.setTextures(ids, 2);
    ResourceRef handle;
    handle.bind(type);
    handle.cache(0, 1.0f);
    EXPECT_TRUE(shape->isLoaded());
    // The mesh takes exactly the detail asked for, while a texture only has to end with some
    // detail above zero.
    EXPECT_EQ(shape->detail, 1.0f);
    EXPECT_TRUE(skins[0]->isLoaded());
    EXPECT_TRUE(skins[1]->isLoaded());
    EXPECT_GT(skins[1]->detail, 0.0f);

    // A handle bound to a mesh directly, with no object type around it, loads that mesh. It is a
    // new record, so the load above does not count for it.
    Resource* alone = mesh("roundtrip.msh");
    ResourceRef other;
    other.bind(alone);
    other.cache(0, 1.0f);
    EXPECT_TRUE(alone->isLoaded());
}

TEST_F(ResourceRefCopies, MeshesTexturesAndObjectTypesDuplicateUnderNewIds) {
    Resource* sources[3] = {mesh("roundtrip.msh"), texture(),
                            described(UC_TROBJECT, "numbones 1\r\n")};
    for (Resource* source : sources) {
        // The zero distance factor makes this load happen at once instead of being queued, so the
        // source holds its data before it is copied.
        source->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f);
        ResourceRef from;
        from.bind(source);
        ResourceRef copy;
        // The copy's handle starts unbound; a successful duplicate leaves it bound to the new
        // record, which must have the source's type but an id of its own from the runtime range.
        EXPECT_EQ(copy.duplicate(from), 1) << source->type;
        Resource* made = copy.getResource();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, source);
        EXPECT_EQ(made->type, source->type);
        EXPECT_TRUE(res_is_runtime_id(made->id));
        EXPECT_NE(made->id, source->id);
    }
}

} // namespace

// Save files with run-time meshes and textures: what the trailer holds and
// what goes to side files, and a save written by one process and read by
// another that registered its packages in the other order.
#include "bindings/FileState.h"
#include "render/RenderTexture.h"
#include "render/d3d8/DeviceTexture.h"
#include "resources/TextureResource.h"
#include "tests/bindings/FileBindingsTest.h"
#include "tests/bindings/RenderBindingsTest.h"
#include "tests/render/MeshCounts.h"

#include <cstring>
#include <filesystem>

namespace {

std::string fixture(const char* folder, const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/" + folder + "/" + name;
}

// The render natives' world with the bindings' data folder, a texture file
// (once more under "save/") and a mesh file.
class RuntimeSaves : public RenderBindingsTest {
public:
    RuntimeSaves() { withData = true; }
    void SetUp() override {
        RenderBindingsTest::SetUp();
        std::filesystem::create_directories("save");
        std::filesystem::copy_file(fixture("textures", "smooth.ptx"), "smooth.ptx");
        std::filesystem::copy_file(fixture("textures", "smooth.ptx"), "save/smooth.ptx");
        std::filesystem::copy_file(fixture("meshes", "roundtrip.msh"), "roundtrip.msh");
    }
    // The meshes and textures made and restored go while the renderer that
    // frees their objects still runs.
    void TearDown() override {
        Resource* parents[] = {res_engine.getById(parentId, 0),
                               bind_statics->saveTextureParent.getResource(),
                               bind_statics->saveMeshParent.getResource()};
        for (Resource* parent : parents) {
            std::vector<Resource*> made;
            for (Resource* child = parent != nullptr ? parent->firstChild() : nullptr;
                 child != nullptr; child = child->nextSibling()) {
                if (child->type == UC_MESH || child->type == UC_TEXTURE) {
                    made.push_back(child);
                }
            }
            for (Resource* record : made) {
                delete record;
            }
        }
        RenderBindingsTest::TearDown();
    }
    int step(const char* method, const std::vector<Value>& arguments = {}) {
        return callOn("Files", method, arguments).integer;
    }
    // A texture RenderRef.makeTexture makes of the file, under the parent.
    std::uint32_t makeTexture(const char* file) {
        return static_cast<std::uint32_t>(
            step("makeTexture", {intValue(static_cast<int>(parentId)), stringValue(file)}));
    }
    std::uint32_t makeMesh(const char* file) {
        ResourceRef parent;
        parent.set(parentId);
        Resource* mesh = res_create_mesh(parent, file);
        return mesh != nullptr ? mesh->id : 0;
    }
    int writeId(std::uint32_t id) { return step("writeId", {intValue(static_cast<int>(id))}); }
    // Writes the save of the run-time resources: the game file's texture
    // twice, the texture of a file under "save/", the mesh, a texture
    // without description.
    void writeRuntimeSave(const char* name) {
        const std::uint32_t game = makeTexture("smooth.ptx");
        const std::uint32_t saved = makeTexture("SAVE\\smooth.ptx");
        const std::uint32_t mesh = makeMesh("roundtrip.msh");
        ResourceRef parent;
        parent.set(parentId);
        Resource* bare = res_create_texture(parent, nullptr, 0);
        ASSERT_NE(bare, nullptr);
        ASSERT_EQ(step("open", {stringValue(name), intValue(1)}), 1);
        const std::uint32_t ids[] = {game, game, saved, mesh, bare->id};
        for (std::uint32_t id : ids) {
            ASSERT_TRUE(res_is_runtime_id(id));
            EXPECT_EQ(writeId(id), 4);
        }
        step("close");
    }
    // The save of ASaveOfOneProcessReadsInAnother, written in a process of
    // its own that registers "cars.rpk" before "trucks.rpk" and then ends.
    void writeRealSave() {
        res_engine.registerPackage("cars.rpk");
        res_engine.registerPackage("trucks.rpk");
        const std::uint32_t game = makeTexture("smooth.ptx");
        const std::uint32_t saved = makeTexture("save/smooth.ptx");
        const std::uint32_t mesh = makeMesh("roundtrip.msh");
        step("open", {stringValue("real.sav"), intValue(1)});
        step("writeInt", {intValue(42)});
        step("writeFloat", {floatValue(-0.5f)});
        step("writeText", {stringValue("driver")});
        const std::uint32_t ids[] = {FileBindingsTest::idIn("cars.rpk", 5),
                                     FileBindingsTest::idIn("trucks.rpk", 2),
                                     game,
                                     saved,
                                     mesh,
                                     FileBindingsTest::idIn("cars.rpk", 6)};
        for (std::uint32_t id : ids) {
            writeId(id);
        }
        step("close");
        std::_Exit(0);
    }
    // The description bytes of a texture record.
    static std::string descriptionOf(std::uint32_t id) {
        Resource* record = res_engine.getById(id, 0);
        if (record == nullptr || record->dataOffset == 0) {
            return "";
        }
        return std::string(reinterpret_cast<const char*>(record->dataOffset), record->dataLength);
    }
    // The 16 first pixels of level 0 of a loaded texture.
    static std::vector<std::uint8_t> pixelsOf(Resource* record) {
        auto* data = static_cast<TextureData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
        std::vector<std::uint8_t> out;
        if (data == nullptr || data->texture == nullptr || data->texture->device == nullptr) {
            return out;
        }
        const auto* texels = static_cast<const std::uint8_t*>(data->texture->device->lockCopy());
        if (texels != nullptr) {
            out.assign(texels, texels + 64);
            data->texture->device->unlockCopy();
        }
        return out;
    }
};

std::uint32_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// One number for the same texture; a game file's texture is its
// description, a texture of a "save/" file, one without description and a
// mesh go to side files "<save>.<k>" with L = 0.
TEST_F(RuntimeSaves, RunTimeResourcesGoToTheTrailerOrSideFiles) {
    writeRuntimeSave("slot.sav");
    const std::vector<std::uint8_t> bytes = FileBindingsTest::bytesOf("slot.sav");
    ASSERT_GT(bytes.size(), 28u + 4u);
    const std::uint32_t numbers[] = {1, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(word_at(bytes, 8 + 4 * i), numbers[i]) << i;
    }
    const std::string description = "sourcefile smooth.ptx\r\nflags 0\r\n";
    const std::size_t length = std::strlen("smooth.ptx") + 29;
    std::size_t at = 28;
    EXPECT_EQ(word_at(bytes, at), 4u);
    // number, type, L of each record; the first carries its description.
    const std::uint32_t records[][3] = {
        {1, 7, static_cast<std::uint32_t>(length)}, {2, 7, 0}, {3, 5, 0}, {4, 7, 0}};
    at += 4;
    for (const auto& record : records) {
        EXPECT_EQ(word_at(bytes, at), record[0]);
        EXPECT_EQ(word_at(bytes, at + 4), record[1]);
        EXPECT_EQ(word_at(bytes, at + 8), record[2]);
        at += 12;
        if (record[2] > 0) {
            const std::string stored(bytes.begin() + static_cast<long>(at),
                                     bytes.begin() + static_cast<long>(at + record[2]));
            EXPECT_EQ(stored, description + std::string(length - description.size(), '\0'));
            at += record[2];
        }
    }
    EXPECT_EQ(word_at(bytes, at), 0u);
    EXPECT_EQ(word_at(bytes, at + 4), at + 4 - 28);
    EXPECT_EQ(bytes.size(), at + 8);
    EXPECT_FALSE(sys_file_exists("slot.sav.1"));
    const std::vector<std::uint8_t> jpeg = FileBindingsTest::bytesOf("slot.sav.2");
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(FileBindingsTest::bytesOf("slot.sav.3").size() > 4, true);
}

// Any other run-time resource cannot be saved.
TEST_F(RuntimeSaves, OtherRunTimeResourcesAreUnsaveable) {
    ASSERT_EQ(step("open", {stringValue("other.sav"), intValue(1)}), 1);
    EXPECT_EXIT(writeId(type.id()), testing::ExitedWithCode(255), "!ERROR! Unsaveable resource!");
}

// A texture restored from a side file under "save/" is exported again when
// saved, not described by the old side file's name.
TEST_F(RuntimeSaves, ATextureRestoredFromASaveIsExportedAgain) {
    writeRuntimeSave("save\\slot1.sav");
    ASSERT_EQ(step("open", {stringValue("save\\slot1.sav"), intValue(0)}), 1);
    for (int i = 0; i < 2; ++i) {
        step("readResID");
    }
    const std::uint32_t restored = static_cast<std::uint32_t>(step("readResID"));
    const std::string side = "sourcefile save\\slot1.sav.2\r\nflags 1\r\n";
    EXPECT_EQ(descriptionOf(restored),
              side + std::string(std::strlen("save\\slot1.sav.2") + 29 - side.size(), '\0'));
    ASSERT_EQ(step("open", {stringValue("save/slot2.sav"), intValue(1)}), 1);
    EXPECT_EQ(writeId(restored), 4);
    step("close");
    const std::vector<std::uint8_t> bytes = FileBindingsTest::bytesOf("save/slot2.sav");
    ASSERT_GE(bytes.size(), 12u + 12u);
    EXPECT_EQ(word_at(bytes, 12), 1u);
    EXPECT_EQ(word_at(bytes, 16 + 8), 0u);
    const std::vector<std::uint8_t> jpeg = FileBindingsTest::bytesOf("save/slot2.sav.1");
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
}

// One process saves values, resources of two packages and the run-time
// resources; another registers the packages in the other order and reads
// it back: every id maps, the texture of the image side file has the saved
// texture's pixels within JPEG tolerance, the mesh its sections and counts,
// and savedump.py reads the same values.
TEST_F(RuntimeSaves, ASaveOfOneProcessReadsInAnother) {
    EXPECT_EXIT(writeRealSave(), testing::ExitedWithCode(0), "");
    res_engine.registerPackage("trucks.rpk");
    res_engine.registerPackage("cars.rpk");
    ASSERT_EQ(step("open", {stringValue("real.sav"), intValue(0)}), 1);
    EXPECT_EQ(step("readInt"), 42);
    EXPECT_EQ(callOn("Files", "readFloat").real, -0.5f);
    EXPECT_STREQ(callOn("Files", "readString").text, "driver");
    EXPECT_EQ(static_cast<std::uint32_t>(step("readResID")), FileBindingsTest::idIn("cars.rpk", 5));
    EXPECT_EQ(static_cast<std::uint32_t>(step("readResID")),
              FileBindingsTest::idIn("trucks.rpk", 2));
    const std::uint32_t game = static_cast<std::uint32_t>(step("readResID"));
    const std::uint32_t saved = static_cast<std::uint32_t>(step("readResID"));
    const std::uint32_t mesh = static_cast<std::uint32_t>(step("readResID"));
    EXPECT_EQ(static_cast<std::uint32_t>(step("readResID")), FileBindingsTest::idIn("cars.rpk", 6));
    EXPECT_EQ(step("readInt"), 0);

    Resource* gameTexture = res_engine.getById(game, 0);
    Resource* savedTexture = res_engine.getById(saved, 0);
    Resource* meshRecord = res_engine.getById(mesh, 0);
    ASSERT_NE(gameTexture, nullptr);
    ASSERT_NE(savedTexture, nullptr);
    ASSERT_NE(meshRecord, nullptr);
    EXPECT_EQ(gameTexture->parentRecord(), bind_statics->saveTextureParent.getResource());
    EXPECT_EQ(savedTexture->parentRecord(), bind_statics->saveTextureParent.getResource());
    EXPECT_EQ(meshRecord->parentRecord(), bind_statics->saveMeshParent.getResource());
    EXPECT_EQ(descriptionOf(game).substr(0, 32), "sourcefile smooth.ptx\r\nflags 0\r\n");
    EXPECT_EQ(descriptionOf(saved).substr(0, 32), "sourcefile real.sav.2\r\nflags 1\r\n");

    const std::vector<std::uint8_t> restored = pixelsOf(savedTexture);
    const std::vector<std::uint8_t> original =
        pixelsOf(res_engine.getById(makeTexture("save/smooth.ptx"), 0));
    ASSERT_EQ(restored.size(), 64u);
    ASSERT_EQ(original.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        if (i % 4 != 3) {
            EXPECT_NEAR(restored[i], original[i], 10) << i;
        }
    }
    const std::vector<int> counts = rnd_test_mesh_counts(meshRecord);
    EXPECT_FALSE(counts.empty());
    EXPECT_EQ(counts, rnd_test_mesh_counts(res_engine.getById(makeMesh("roundtrip.msh"), 0)));
    step("close");

    const std::string dump =
        std::string("python3 ") + VARNOK_SAVEDUMP + " real.sav ifsrrrrrr > real.txt";
    ASSERT_EQ(std::system(dump.c_str()), 0);
    std::ifstream in("real.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("value 8 int 42\nvalue 12 float -0.5\nvalue 16 string 'driver'\n"
                        "value 27 id 0x00010005\nvalue 31 id 0x00020002\nvalue 35 id 0x00000001\n"
                        "value 39 id 0x00000002\nvalue 43 id 0x00000003\nvalue 47 id 0x00010006\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("runtime 1 type 7 length 39 description 'sourcefile smooth.ptx"),
              std::string::npos);
    EXPECT_NE(text.find("runtime 2 type 7 length 0\nruntime 3 type 5 length 0\n"
                        "package 1 'cars.rpk'\npackage 2 'trucks.rpk'\n"),
              std::string::npos);
}

} // namespace

#include "render/rnd_resource_services.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/RenderDriver.h"
#include "render/rnd_draw_record.h"
#include "render/rnd_material_bytes.h"
#include "render/rnd_pose_cache.h"
#include "render/rnd_settings.h"
#include "render/rnd_statistics.h"
#include "resources/CameraTypeResource.h"
#include "resources/MeshResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourceServices.h"
#include "resources/TextureResource.h"
#include "resources/ViewportResource.h"
#include "tests/render/MeshTestSupport.h"
#include "tests/render/RenderDrawFixtures.h"
#include "tests/render/RenderSystemTestEngine.h"
#include "tests/support/WorkFolder.h"

#include <memory>

namespace {

// The render system started headless, with the viewport and camera types'
// own classes in place of the probes, in a working folder of the test's own
// (the tests copy and write files of the same names).
class RenderServicesTest : public RenderSystemTest {
protected:
    void SetUp() override {
        folder = std::make_unique<WorkFolder>(running_test_name());
        RenderSystemTest::SetUp();
        res_set_type_factory(UC_VIEWPORT, res_make_viewport);
        res_set_type_factory(UC_TRCAMERA, res_make_camera_type);
        rnd_statistics.reset();
        ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    }
    void TearDown() override {
        RenderSystemTest::TearDown();
        folder.reset();
    }

    std::unique_ptr<WorkFolder> folder;
};

std::vector<std::uint8_t> file_bytes(const std::string& name) {
    void* bytes = nullptr;
    int length = sys_file_read_all(name.c_str(), &bytes);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(bytes),
                                  static_cast<std::uint8_t*>(bytes) + (length > 0 ? length : 0));
    sys_free(bytes);
    return out;
}

std::string mesh_fixture(const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/meshes/" + name;
}

TEST_F(RenderServicesTest, StartupFillsTheCountsAndTheFogAndShutdownEmptiesThem) {
    // The skinned-pose cache lives between startup and shutdown, empty.
    ASSERT_NE(rnd_pose_cache, nullptr);
    EXPECT_EQ(rnd_pose_cache->live, 0);
    ASSERT_NE(res_services.meshVertexCount, nullptr);
    ASSERT_NE(res_services.textureMemoryBytes, nullptr);
    rnd_statistics.meshVertices = 131072;
    rnd_statistics.textureBytes = 8388608;
    rnd_statistics.renderTargetBytes = 65536;
    EXPECT_EQ(res_services.meshVertexCount(), 131072u);
    EXPECT_EQ(res_services.textureMemoryBytes(), 8388608u + 65536u);

    // Camera types take the fog set before their creation.
    RenderFog fog = {RND_FOG_APPLY, 1, 100.0f, 2000.0f, 0xFF203040u};
    rnd_system.setFog(&fog);
    Resource* camera = described(UC_TRCAMERA, "aov 60\r\n");
    auto* data = static_cast<CameraTypeData*>(camera->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->fogStart, 100.0f);
    EXPECT_EQ(data->fogEnd, 2000.0f);
    EXPECT_EQ(data->fogColour, 0xFF203040u);

    rnd_system.shutdown();
    EXPECT_EQ(rnd_pose_cache, nullptr);
    EXPECT_EQ(res_services.meshVertexCount, nullptr);
    EXPECT_EQ(res_services.textureMemoryBytes, nullptr);
    EXPECT_EQ(res_services.addViewport, nullptr);
    EXPECT_EQ(res_services.deleteView, nullptr);
    EXPECT_EQ(res_services.systemFog, nullptr);
}

// A loading viewport resource makes one inactive viewport from its data,
// kept in the data's object list; its unload deletes it, and a viewport the
// render system deletes leaves that list by itself.
TEST_F(RenderServicesTest, AViewportResourceRegistersAndItsUnloadDeletesTheViewport) {
    Resource* record =
        described(UC_VIEWPORT, "priority 4\r\nleft 0.25\r\ntop 0.5\r\nwidth 0.5\r\nheight 0.25");
    auto* data = static_cast<ViewportData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(data, nullptr);
    ResourceRef handle;
    handle.bind(record);
    RenderViewport* viewport = rnd_system.findViewport(handle);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(ids(rnd_system.inactiveViewports()), std::vector<uint32_t>{record->id});
    EXPECT_EQ(viewport->order, 4);
    EXPECT_EQ(viewport->left, 0.25f);
    EXPECT_EQ(viewport->top, 0.5f);
    EXPECT_EQ(viewport->width, 0.5f);
    EXPECT_EQ(viewport->height, 0.25f);
    EXPECT_EQ(viewport->pixelWidth, 320.0f);
    EXPECT_EQ(data->objects.first(RES_VIEW_LIST_SLOT), &viewport->resourceLink);

    rnd_system.activateViewport(handle, -1);
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_TRUE(rnd_system.activeViewports().isEmpty());
    EXPECT_TRUE(data->objects.isEmpty(RES_VIEW_LIST_SLOT));
    EXPECT_EQ(rnd_system.findViewport(handle), nullptr);

    // Loaded again, then the render system goes first: the list is left empty.
    record->load(nullptr, 1.0f);
    EXPECT_FALSE(data->objects.isEmpty(RES_VIEW_LIST_SLOT));
    rnd_system.shutdown();
    EXPECT_TRUE(data->objects.isEmpty(RES_VIEW_LIST_SLOT));
    delete record;
}

// A mesh resource's file read into the renderer's mesh: the skinned name's
// sections take two blend weights and batches of 1024, the others the plain
// format unless their records hold blend weights.
TEST_F(RenderServicesTest, MeshFilesBecomeSectionsOfTheirFormats) {
    res_set_type_factory(UC_MESH, res_make_mesh);
    static const struct {
        const char* file;
        std::vector<std::uint32_t> formats;
        int limit;
        int vertices; // of the first section
    } rows[] = {
        {"skinned.mhy", {RND_VF_SKINNED, RND_VF_SKINNED}, 1024, 24},
        {"box.msh", {RND_VF_MESH}, 0, 24},
        {"roundtrip.msh", {RND_VF_SKINNED, RND_VF_MESH}, 0, 4},
    };
    for (const auto& row : rows) {
        sys_file_copy(mesh_fixture(row.file).c_str(), row.file);
        Resource* record = described(UC_MESH, std::string("sourcefile ") + row.file + "\r\n");
        auto* data = static_cast<MeshData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
        ASSERT_NE(data, nullptr) << row.file;
        ASSERT_NE(data->mesh, nullptr) << row.file;
        ASSERT_EQ(data->mesh->sectionCount, row.formats.size()) << row.file;
        for (std::size_t n = 0; n < row.formats.size(); ++n) {
            EXPECT_EQ(data->mesh->sections[n]->format, row.formats[n]) << row.file << " " << n;
            EXPECT_EQ(data->mesh->sections[n]->limit, row.limit) << row.file << " " << n;
        }
        EXPECT_EQ(data->needsBuild(), 1) << row.file;
        data->build();
        EXPECT_EQ(data->needsBuild(), 0) << row.file;
        EXPECT_EQ(data->mesh->sections[0]->totalVertices, row.vertices) << row.file;
        delete record;
    }
    EXPECT_EQ(rnd_statistics.meshVertices.load(), 0u);
}

// A file of meshwrite, loaded, built and written again gives the same bytes,
// positions within one float step.
TEST_F(RenderServicesTest, AMeshWrittenAgainGivesTheFilesBytesBack) {
    res_set_type_factory(UC_MESH, res_make_mesh);
    sys_file_copy(mesh_fixture("roundtrip.msh").c_str(), "roundtrip.msh");
    Resource* record = described(UC_MESH, "sourcefile roundtrip.msh\r\n");
    auto* data = static_cast<MeshData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(data, nullptr);
    data->build();
    ASSERT_EQ(res_services.writeMesh(data->mesh, "written.msh"), 1);
    std::vector<std::uint8_t> tool = file_bytes("roundtrip.msh");
    std::vector<std::uint8_t> ours = file_bytes("written.msh");
    ASSERT_EQ(ours.size(), tool.size());
    // The position fields: the first 12 bytes of every vertex record.
    std::vector<bool> position(tool.size(), false);
    std::size_t at = 8;
    while (at + 4 <= tool.size() && sys_read_u32le(&tool[at]) != 0) {
        std::uint32_t header = sys_read_u32le(&tool[at]);
        std::uint32_t v = header >= 64 ? sys_read_u32le(&tool[at + 60]) : 44;
        std::uint32_t n = sys_read_u32le(&tool[at + header]);
        std::size_t vertices = at + header + 4;
        for (std::uint32_t i = 0; i < n; ++i) {
            for (std::size_t k = 0; k < 12; ++k) {
                position[vertices + i * v + k] = true;
            }
        }
        std::uint32_t t = sys_read_u32le(&tool[vertices + n * v]);
        at = vertices + n * v + 4 + 12 * t;
    }
    for (std::size_t n = 0; n < tool.size(); n += position[n] ? 4 : 1) {
        if (position[n]) {
            float a = sys_read_f32le(&tool[n]);
            float b = sys_read_f32le(&ours[n]);
            EXPECT_LE(std::fabs(a - b), std::fabs(a) * 1.2e-7f) << "offset " << n;
        } else {
            EXPECT_EQ(ours[n], tool[n]) << "offset " << n;
        }
    }
    delete record;
}

// A package of rpkwrite naming a box mesh of meshwrite and a six-level
// texture of texwrite loads over frames on headless GL: the box drawn with
// the texture shows texel x vertex colour in the screenshot at every level
// the texture climbs to, up to the "texture_size" clamp of 4.
class TogetherTest : public RenderSystemTest {
protected:
    void SetUp() override {
        RenderSystemTest::SetUp();
        setenv("VARNOK_D3D", "gl", 1);
        res_set_type_factory(UC_MESH, res_make_mesh);
        res_set_type_factory(UC_TEXTURE, res_make_texture);
        rnd_texture_size = 4;
        rnd_statistics.reset();
        ASSERT_TRUE(rnd_system.startup(64, 64, 32, 1));
    }

    // The box's centre pixel of a drawn and presented frame, 0xAARRGGBB,
    // from the TGA screenshot (rows from the top, blue, green, red).
    std::uint32_t drawBox(MeshSection* section, DeviceTexture* texture) {
        RenderDriver* driver = rnd_driver;
        driver->beginScene();
        driver->clear(true, true, 0xFF000000u);
        Direct3DDevice8* device = driver->device();
        device->setRenderState(D3DRS_LIGHTING, 0);
        device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        driver->setViewMatrix(rnd_test_identity(), nullptr);
        // The box (20 x 10 x 10 render units) fills the middle of the view.
        Matrix4 projection = rnd_test_identity();
        projection.m[0][0] = 1.0f / 20.0f;
        projection.m[1][1] = 1.0f / 20.0f;
        projection.m[2][2] = -0.01f;
        driver->setProjectionMatrix(projection);
        driver->setWorldMatrix(rnd_test_identity());
        section->state.textures[RND_SLOT_BASE] = texture;
        DrawBatch& record = section->drawLink;
        for (int n = 0; n < section->batchCount; ++n) {
            MeshBatch* batch = section->batches[n];
            record.vertices = batch->vertexBuffer;
            record.indices = batch->indexBuffer;
            record.vertexCount = static_cast<std::uint16_t>(batch->builtVertices);
            record.triangleCount = static_cast<std::uint16_t>(batch->builtIndices / 3);
            rnd_draw_record(&record);
        }
        driver->endScene();
        driver->present();
        EXPECT_EQ(rnd_system.saveScreenshot("shot.tga"), 1);
        // The screenshot holds the screen, the window's client area at its
        // top left.
        std::vector<std::uint8_t> shot = file_bytes("shot.tga");
        const std::size_t width = shot.size() >= 18 ? sys_read_u16le(&shot[12]) : 0;
        const std::size_t height = shot.size() >= 18 ? sys_read_u16le(&shot[14]) : 0;
        if (width < 64 || height < 64 || shot.size() != 18 + width * height * 3) {
            ADD_FAILURE() << "screenshot of " << shot.size() << " bytes";
            return 0;
        }
        const std::uint8_t* p = &shot[18 + 3 * (32 * width + 32)];
        return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 |
               static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
};

TEST_F(TogetherTest, APackagedBoxShowsItsTextureAsItsLevelsClimb) {
    sys_file_copy((std::string(VARNOK_FIXTURE_DIR) + "/packages/box.rpk").c_str(), "box.rpk");
    sys_file_copy(mesh_fixture("box.msh").c_str(), "box.msh");
    sys_file_copy((std::string(VARNOK_FIXTURE_DIR) + "/textures/box.ptx").c_str(), "box.ptx");
    ResourceRef mesh;
    ResourceRef texture;
    mesh.set(res_engine.idInPackage("box.rpk", 1));
    texture.set(res_engine.idInPackage("box.rpk", 2));
    ASSERT_NE(mesh.target(), nullptr);
    ASSERT_NE(texture.target(), nullptr);
    // Vertex colour (255, 128, 64) of the box times the texel (128, 255, 255).
    const std::uint32_t expected = 0xFF808040u;
    // Queued loads (a nonzero distance factor) over frames: first the mesh,
    // read and built by the engine's loads and updates.
    // The reads arrive through the asynchronous reader, so each frame leaves
    // it a moment; the bounds are far beyond what a loaded machine needs.
    auto frame = [] {
        res_engine.processLoads();
        res_engine.processUpdates();
        rnd_system.renderFrame();
        rnd_test_wait_for_jobs();
        sys_sleep(1.0f);
    };
    MeshData* meshData = nullptr;
    for (int n = 0; n < 10000 && (meshData == nullptr || meshData->mesh == nullptr ||
                                  CM_Countdirty(meshData->mesh) != 0);
         ++n) {
        meshData = static_cast<MeshData*>(mesh.acquire(ACQ_SELF, 1.0f, 1.0f, 0.0f));
        frame();
    }
    ASSERT_NE(meshData, nullptr);
    ASSERT_NE(meshData->mesh, nullptr);
    ASSERT_EQ(CM_Countdirty(meshData->mesh), 0);
    ASSERT_EQ(meshData->mesh->sectionCount, 1u);
    // Then the texture, its detail asked for as a drawn object asks each
    // frame; the box is drawn at each new level.
    std::vector<int> shown;
    for (int n = 0; n < 10000 && shown.size() < 4; ++n) {
        texture.target()->requestDetail(1.0f);
        auto* textureData = static_cast<TextureData*>(texture.acquire(ACQ_SELF, 1.0f, 1.0f, 0.0f));
        frame();
        if (textureData == nullptr || textureData->texture == nullptr ||
            textureData->texture->device == nullptr) {
            continue;
        }
        // The levels that are there (a level on its way has detail 0).
        RenderTexture* object = textureData->texture;
        int levels = 0;
        while (levels < object->loadedLevelCount() && object->levels[levels].detail > 0.0f) {
            ++levels;
        }
        if (levels == 0 || (!shown.empty() && shown.back() == levels)) {
            continue;
        }
        std::uint32_t pixel = drawBox(meshData->mesh->sections[0], object->device);
        EXPECT_TRUE(rnd_test_near(pixel, expected, 6))
            << std::hex << pixel << " at " << std::dec << levels << " levels";
        shown.push_back(levels);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4}));
    auto* record = static_cast<TextureResource*>(texture.target());
    EXPECT_EQ(record->data.texture->device->levelCount(), 4);
    EXPECT_GT(rnd_statistics.textureBytes.load(), 0u);
    EXPECT_GT(rnd_statistics.meshVertices.load(), 0u);
    mesh.release();
    texture.release();
}

} // namespace

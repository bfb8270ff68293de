#include "render/rnd_resource_services.h"

#include "render/RenderSystem.h"
#include "render/rnd_statistics.h"
#include "resources/CameraTypeResource.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourceServices.h"
#include "resources/ViewportResource.h"
#include "tests/render/RenderSystemTestEngine.h"

namespace {

// The render system started headless, with the viewport and camera types'
// own classes in place of the probes.
class RenderServicesTest : public RenderSystemTest {
protected:
    void SetUp() override {
        RenderSystemTest::SetUp();
        res_set_type_factory(UC_VIEWPORT, res_make_viewport);
        res_set_type_factory(UC_TRCAMERA, res_make_camera_type);
        rnd_statistics.reset();
        ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    }
};

TEST_F(RenderServicesTest, StartupFillsTheCountsAndTheFogAndShutdownEmptiesThem) {
    ASSERT_NE(res_services.meshVertexCount, nullptr);
    ASSERT_NE(res_services.textureMemoryBytes, nullptr);
    rnd_statistics.meshVertices = 131072;
    rnd_statistics.textureBytes = 8388608;
    EXPECT_EQ(res_services.meshVertexCount(), 131072u);
    EXPECT_EQ(res_services.textureMemoryBytes(), 8388608u);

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

} // namespace

// The Viewport and Camera natives through the steps of scripts/Renders.java.
#include "bindings/bind_conventions.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "platform/Matrix4.h"
#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "resources/CameraTypeResource.h"
#include "resources/res_types.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/RenderBindingsTest.h"
#include "tests/render/MeshTestSupport.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace {

using RenderNatives = RenderBindingsTest;

// The aspect is the viewport's share of the screen's width over its share
// of the height; width and height are its fractions.
TEST_F(RenderNatives, ViewportAspectWidthAndHeight) {
    static const struct {
        float width, height, aspect;
    } kRows[] = {{1.0f, 1.0f, 640.0f / 480.0f},
                 {1.0f, 0.5f, 2.0f * 640.0f / 480.0f},
                 {0.5f, 1.0f, 0.5f * 640.0f / 480.0f}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.height);
        viewport(0, row.width, row.height);
        EXPECT_FLOAT_EQ(callOn("Renders", "aspect").real, row.aspect);
        EXPECT_EQ(callOn("Renders", "width").real, row.width);
        EXPECT_EQ(callOn("Renders", "height").real, row.height);
    }
}

// activate ignores its argument: the viewport goes in at the order it was
// made with.
TEST_F(RenderNatives, ActivateInsertsAtTheStoredOrder) {
    callOn("Renders", "otherViewport", {intValue(5)});
    Instance* other = field("other");
    callOn("Renders", "viewport", {intValue(1), floatValue(1.0f), floatValue(1.0f)});
    ResourceRef otherHandle;
    otherHandle.assign(*bind_handle_of(other));
    rnd_system.activateViewport(otherHandle, -1);
    callOn("Renders", "activate", {intValue(9)});
    EXPECT_EQ(activeOrders(), (std::vector<int>{1, 5}));
    callOn("Renders", "deactivate");
    EXPECT_EQ(activeOrders(), (std::vector<int>{5}));
}

TEST_F(RenderNatives, UnprojectNeedsAnActiveView) {
    viewport(0, 1.0f, 1.0f);
    callOn("Renders", "activate", {intValue(0)});
    EXPECT_EQ(callOn("Renders", "unproject", {floatValue(0.5f), floatValue(0.5f), floatValue(1.0f)})
                  .object,
              nullptr);
}

// A camera type under system.rpk 12 (aspect 1 / 0.75, planes in render
// units), an instance "s_renderref_camera" on the target with bone00 3 m
// behind, added to the viewport and active there.
TEST_F(RenderNatives, CameraCreateMakesItsTypeAndInstanceInTheViewport) {
    viewport(0, 1.0f, 1.0f);
    callOn(
        "Renders", "camera",
        {intValue(static_cast<int>(parentId)), intValue(static_cast<int>(type.id())), intValue(2)});
    Resource* camera = record("camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->alias, "s_renderref_camera");
    EXPECT_EQ(camera->parentRecord(), record("render"));
    RenderInstanceData* data = instance(camera);
    ASSERT_NE(data, nullptr);
    Resource* cameraType = data->renderType.getResource();
    ASSERT_NE(cameraType, nullptr);
    EXPECT_EQ(cameraType->parentRecord()->id, cameraParent);
    auto* typeData = static_cast<CameraTypeData*>(cameraType->getData(1.0f));
    EXPECT_FLOAT_EQ(typeData->aspect, 1.0f / 0.75f);
    EXPECT_FLOAT_EQ(typeData->nearPlane, 5.0f);
    EXPECT_FLOAT_EQ(typeData->farPlane, 2000.0f);
    RenderBone* bone = data->findBoneByName("bone00");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->local.m[3][0], 0.0f);
    EXPECT_EQ(bone->local.m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(bone->local.m[3][2], 30.0f);
    EXPECT_EQ(bone->local.m[0][0], 1.0f);

    RenderViewport* entry = rnd_system.findViewport(*bind_handle_of(field("viewport")));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(RenderSystem::lastCameraView(entry), nullptr);
    EXPECT_GT(callOn("Renders", "loadDetail").real, 0.0f);
}

// Mesa's OpenGL, and the generated city block's package and meshes in the
// working folder (tests/fixtures/make_city_block.py: entry 1 its world-tree
// root, whose data holds its lights and ground, entry 13 a red box type).
class RenderNativesOnGl : public RenderBindingsTest {
public:
    RenderNativesOnGl() { glBackend = true; }
    void SetUp() override {
        RenderBindingsTest::SetUp();
        // The game's candidate capacities: the lights have room.
        rnd_system.setListCapacities(512, 16, 512, 512, 16, 512, 512, 16, 512);
        // The game's fog, far beyond the scene: a camera type takes it when
        // it is made.
        const RenderFog fog = {0, 1, 5000.0f, 10000.0f, 0xFF000000u};
        rnd_system.setFog(&fog);
        const std::string made = std::string(VARNOK_FIXTURE_DIR) + "/block/";
        for (const char* name : {"block.rpk", "ground.msh", "red.msh", "green.msh"}) {
            ASSERT_EQ(sys_file_copy((made + name).c_str(), name), 0) << name;
        }
        world.setId(res_engine.idInPackage("block.rpk", 1));
        ASSERT_NE(world.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    }
    void TearDown() override {
        rnd_test_wait_for_jobs();
        world.release();
        rnd_test_wait_for_jobs();
        const RenderFog none = {};
        rnd_system.setFog(&none);
        RenderBindingsTest::TearDown();
    }

    // One frame of the viewport on a black back buffer, read back, and the
    // loads and updates it asked for run after it.
    void drawFrame(RenderViewport* target, D3dFrame* image) {
        RenderDriver* device = rnd_system.driver();
        device->beginScene();
        device->clear(true, true, 0xFF000000u);
        target->render();
        device->endScene();
        EXPECT_EQ(device->device()->readBackBuffer(image), D3D_OK);
        res_engine.processLoads();
        res_engine.processUpdates();
    }
    // Whether the pixel is the red box's: red well above the other two.
    static bool red(std::uint32_t pixel) {
        const std::uint32_t r = (pixel >> 16) & 0xFFu;
        const std::uint32_t g = (pixel >> 8) & 0xFFu;
        const std::uint32_t b = pixel & 0xFFu;
        return r > 100 && r > 2 * g && r > 2 * b;
    }

    ResourceRef world;
};

// On OpenGL: a script's full-screen viewport has the window's aspect; its
// camera, on a target at the world root's origin and 3 m behind it, draws
// the box shown 10 m ahead of it in the read-back frame, and the screen
// centre unprojects onto its forward axis (-z from (0, 0, 3)).
TEST_F(RenderNativesOnGl, AFullScreenViewportAndItsCameraDrawAndUnprojectTheCentre) {
    const int root = static_cast<int>(world.id());
    viewport(0, 1.0f, 1.0f);
    callOn("Renders", "activate", {intValue(0)});
    EXPECT_FLOAT_EQ(callOn("Renders", "aspect").real, 640.0f / 480.0f);
    callOn("Renders", "shown",
           {intValue(root), intValue(static_cast<int>(res_engine.idInPackage("block.rpk", 13))),
            floatValue(-7.0f)});
    callOn("Renders", "camera",
           {intValue(root), intValue(static_cast<int>(type.id())), intValue(0)});
    RenderViewport* target = rnd_system.findViewport(*bind_handle_of(field("viewport")));
    ASSERT_NE(target, nullptr);
    // The box's mesh arrives through the asynchronous reader: frames until
    // the centre shows it, the bound far beyond what a loaded machine needs.
    D3dFrame image;
    for (int n = 0; n < 2000; ++n) {
        drawFrame(target, &image);
        if (image.width == 640 && red(image.at(320, 240))) {
            break;
        }
        rnd_test_wait_for_jobs();
        sys_sleep(1.0f);
    }
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    EXPECT_TRUE(red(image.at(320, 240))) << std::hex << image.at(320, 240);
    // The box of 2 m, 10 m ahead, stands in the middle of the frame: its
    // edges lie within the centre row and column.
    for (const auto& [x, y] :
         {std::pair{0u, 240u}, std::pair{639u, 240u}, std::pair{320u, 0u}, std::pair{320u, 479u}}) {
        EXPECT_FALSE(red(image.at(x, y))) << x << ", " << y << ": " << std::hex << image.at(x, y);
    }

    // Two depths of the centre: both on the camera's axis ahead of it, the
    // deeper one farther along it.
    float along[2] = {};
    const float depths[2] = {0.25f, 0.75f};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(depths[i]);
        Answer point = callOn("Renders", "unproject",
                              {floatValue(0.0f), floatValue(0.0f), floatValue(depths[i])});
        ASSERT_NE(point.object, nullptr);
        EXPECT_NEAR(vm_get_float_field(point.object, "x"), 0.0f, 1e-3f);
        EXPECT_NEAR(vm_get_float_field(point.object, "y"), 0.0f, 1e-3f);
        along[i] = vm_get_float_field(point.object, "z");
    }
    EXPECT_LT(along[0], 3.0f);
    EXPECT_LT(along[1], along[0]);
}

} // namespace

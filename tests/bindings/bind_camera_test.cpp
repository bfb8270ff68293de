// The Viewport and Camera natives through the steps of scripts/Renders.java.
#include "bindings/bind_conventions.h"
#include "platform/Matrix4.h"
#include "resources/CameraTypeResource.h"
#include "resources/res_types.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/RenderBindingsTest.h"

#include <cmath>
#include <string>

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

class RenderNativesOnGl : public RenderBindingsTest {
public:
    RenderNativesOnGl() { glBackend = true; }
};

// On OpenGL: a script's full-screen viewport has the window's aspect, and
// the screen centre unprojects onto its camera's forward axis.
TEST_F(RenderNativesOnGl, AFullScreenViewportAndItsCameraUnprojectTheCentre) {
    viewport(0, 1.0f, 1.0f);
    callOn("Renders", "activate", {intValue(0)});
    EXPECT_FLOAT_EQ(callOn("Renders", "aspect").real, 640.0f / 480.0f);
    callOn(
        "Renders", "camera",
        {intValue(static_cast<int>(parentId)), intValue(static_cast<int>(type.id())), intValue(0)});
    // One frame places the camera's view.
    rnd_system.renderFrame();
    // Two depths of the centre: both on the camera's axis, the deeper one
    // farther along it.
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
    EXPECT_GT(std::fabs(along[1]), std::fabs(along[0]));
    EXPECT_GT(along[0] * along[1], 0.0f);
}

} // namespace

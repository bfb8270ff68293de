/*
 * Drives the render system's camera calls through resource handles and checks both their answers
 * and the state left in the viewport. A view exists from adding a camera to removing it, but is
 * listed as active only between activation and deactivation. The second test collects the active
 * views of two viewports into an array of limited size.
 */
#include "render/CameraView.h"
#include "render/RenderSystem.h"
#include "tests/render/CameraViewTest.h"

namespace {

using RenderSystemCameras = CameraViewTest;

TEST_F(RenderSystemCameras, CameraOperationsByTheViewportsType) {
    Resource* type = cameraType(90.0f, 0.0f);
    ResourceRef camera;
    camera.bind(instanceOf(type, placement(0, 0, 0, 0, 0)));
    ResourceRef viewportHandle;
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f, &viewportHandle);

    // A viewport resource without its renderer viewport changes nothing.
    ResourceRef unknown;
    unknown.bind(res_create_viewport(0, 0, 0.0f, 0.0f, 1.0f, 1.0f));
    delete rnd_system.findViewport(unknown);
    rnd_system.addCamera(unknown, camera);
    EXPECT_EQ(rnd_system.activateCamera(unknown, camera, nullptr, 1), 0);
    EXPECT_EQ(rnd_system.deactivateCamera(unknown, camera), 0);
    rnd_system.removeCamera(unknown, camera);
    EXPECT_EQ(target->findView(camera), nullptr);

    // Adding creates the view without activating it, so nextActiveView still finds nothing until
    // activateCamera runs. The last argument, 4, becomes the view's order.
    rnd_system.addCamera(viewportHandle, camera);
    CameraView* view = target->findView(camera);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(target->nextActiveView(nullptr), nullptr);
    EXPECT_EQ(rnd_system.activateCamera(viewportHandle, camera, nullptr, 4), 0);
    EXPECT_EQ(target->nextActiveView(nullptr), view);
    EXPECT_EQ(view->order, 4);

    // The answer depends on the type of the handle's record: 1 for the sound mixer type, 0 for the
    // other two.
    static const struct {
        std::uint32_t type;
        int answer;
    } others[] = {{UC_SOUNDMIXER, 1}, {UC_TRCAMERA, 0}, {UC_IGAME, 0}};
    for (const auto& row : others) {
        Resource* record = cameraType(90.0f, 0.0f);
        std::uint32_t saved = record->type;
        // Only the type field changes; the object stays the one cameraType made, and its own type
        // is put back before the handle leaves scope.
        record->type = row.type;
        ResourceRef handle;
        handle.bind(record);
        EXPECT_EQ(rnd_system.activateCamera(handle, camera, nullptr, 1), row.answer);
        EXPECT_EQ(rnd_system.deactivateCamera(handle, camera), row.answer);
        record->type = saved;
    }
    ResourceRef empty;
    EXPECT_EQ(rnd_system.activateCamera(empty, camera, nullptr, 1), 0);
    // None of the calls through other handles may have touched the view activated above.
    EXPECT_EQ(target->nextActiveView(nullptr), view);

    EXPECT_EQ(rnd_system.deactivateCamera(viewportHandle, camera), 0);
    EXPECT_EQ(target->nextActiveView(nullptr), nullptr);
    rnd_system.removeCamera(viewportHandle, camera);
    EXPECT_EQ(target->findView(camera), nullptr);
}

TEST_F(RenderSystemCameras, CollectedViewsComeInDrawingOrderUpToTheCapacity) {
    Resource* type = cameraType(90.0f, 0.0f);
    RenderViewport* first = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    RenderViewport* second = viewport(0.0f, 0.0f, 0.5f, 0.5f);
    CameraView* a = activeView(first, instanceOf(type, placement(0, 0, 0, 0, 0)), 1);
    CameraView* b = activeView(first, instanceOf(type, placement(0, 0, 0, 0, 0)), 2);
    CameraView* c = activeView(second, instanceOf(type, placement(0, 0, 0, 0, 0)), 0);
    static const struct {
        int capacity;
        int count;
    } rows[] = {{0, 0}, {2, 2}, {3, 3}, {8, 3}};
    for (const auto& row : rows) {
        CameraView* out[8] = {};
        EXPECT_EQ(rnd_system.collectCameraViews(out, row.capacity), row.count);
        // Of the two viewports of order 0 the one activated later draws first.
        std::vector<CameraView*> expected = {c, a, b};
        // Capacity 2 cuts the list to c and a, capacity 0 to nothing; capacity 8 still yields the
        // three existing views.
        expected.resize(static_cast<std::size_t>(row.count));
        EXPECT_EQ(std::vector<CameraView*>(out, out + row.count), expected);
    }
}

} // namespace

// The camera views of a viewport: their order, activation, deletion with
// their camera, and the index buffer they share.

#include "render/CameraView.h"
#include "render/LightEntry.h"
#include "render/ObjectEntry.h"
#include "render/RenderViewport.h"
#include "render/d3d8/IndexBuffer.h"
#include "tests/render/CameraViewTest.h"

namespace {

using RenderViewportViews = CameraViewTest;

// Collects camera ids in drawing order. Null starts the walk at the first active view, and each
// view then leads to the next until null ends it.
std::vector<std::uint32_t> camera_ids(RenderViewport* viewport) {
    std::vector<std::uint32_t> ids;
    for (CameraView* view = viewport->nextActiveView(nullptr); view != nullptr;
         view = viewport->nextActiveView(view)) {
        ids.push_back(view->camera.id());
    }
    return ids;
}

// The six orders are stored as 3, 3, 1, 5, 0xFFFFFFFE and 0. Sorted without sign they give cameras
// 5, 2, 1, 0, 3, 4: camera 1 comes before camera 0 because a view goes in front of those with an
// equal order, and -2 ends up last instead of first.
TEST_F(RenderViewportViews, ViewsActivateInUnsignedOrderTheLaterOfEqualsFirst) {
    Resource* type = cameraType(90.0f, 0.0f);
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    static const int orders[] = {3, 3, 1, 5, -2, -1};
    std::vector<Resource*> cameras;
    for (int order : orders) {
        cameras.push_back(instanceOf(type, placement(0.0f, 0.0f, 0.0f, 0.0f, 0.0f)));
        ResourceRef handle;
        handle.bind(cameras.back());
        // Creating a view does not activate it; activateView needs one to exist already, as the
        // last check of this test shows.
        ASSERT_NE(target->findOrCreateView(handle), nullptr);
        // Asking again gives the same view.
        EXPECT_EQ(target->findOrCreateView(handle), target->findView(handle));
        CameraView* view = target->activateView(handle, order);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->clearFlags & RND_VIEW_CLEAR, RND_VIEW_CLEAR);
    }
    // -1 keeps the order 0 a view starts with; -2 is 0xFFFFFFFE.
    std::vector<std::uint32_t> expected = {cameras[5]->id, cameras[2]->id, cameras[1]->id,
                                           cameras[0]->id, cameras[3]->id, cameras[4]->id};
    EXPECT_EQ(camera_ids(target), expected);
    // Activating an active view again keeps its place and order.
    ResourceRef again;
    again.bind(cameras[2]);
    // The 9 is ignored because the view is already active; a new order would need a deactivation
    // first.
    EXPECT_EQ(target->activateView(again, 9)->order, 1);
    EXPECT_EQ(camera_ids(target), expected);
    // Backwards, and through the render system.
    std::vector<std::uint32_t> backwards;
    for (CameraView* view = RenderSystem::lastCameraView(target); view != nullptr;
         view = RenderSystem::prevCameraView(view)) {
        backwards.push_back(view->camera.id());
    }
    EXPECT_EQ(backwards, std::vector<std::uint32_t>(expected.rbegin(), expected.rend()));
    EXPECT_EQ(rnd_first_camera_view(target)->camera.id(), expected[0]);
    EXPECT_EQ(rnd_next_camera_view(rnd_first_camera_view(target))->camera.id(), expected[1]);
    EXPECT_EQ(RenderSystem::lastCameraView(nullptr), nullptr);

    // Deactivation releases the clear bit and moves the view to the end of
    // the inactive list.
    ResourceRef first;
    first.bind(cameras[5]);
    target->deactivateView(first);
    CameraView* inactive = target->findView(first);
    EXPECT_EQ(inactive->clearFlags & RND_VIEW_CLEAR, 0u);
    // All six views were active, so the inactive list was empty and its first entry is the one
    // just moved.
    EXPECT_EQ(target->inactiveViews.first(), inactive);
    EXPECT_EQ(camera_ids(target).size(), 5u);
    // A camera without a view activates nothing.
    ResourceRef none;
    // The type resource is a valid handle that no view was made for, so activateView must answer
    // null rather than create a view.
    none.bind(type);
    EXPECT_EQ(target->activateView(none, 1), nullptr);
}

// Two ways for a view to go are covered: render() sweeps out views whose camera handle is empty,
// from both lists, and unloading a camera deletes its view at once without a render.
TEST_F(RenderViewportViews, AViewDiesWithItsCameraActiveOrNot) {
    Resource* type = cameraType(90.0f, 0.0f);
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    Resource* active = instanceOf(type, placement(0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    Resource* inactive = instanceOf(type, placement(0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    Resource* kept = instanceOf(type, placement(0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(activeView(target, active), nullptr);
    ASSERT_NE(activeView(target, kept), nullptr);
    ResourceRef handle;
    handle.bind(inactive);
    ASSERT_NE(target->findOrCreateView(handle), nullptr);
    // The view sits in its camera's views.
    EXPECT_NE(instanceData(active).views.first(0), nullptr);

    // Emptied handles, as a dead camera leaves them (its views list let go).
    for (Resource* camera : {active, inactive}) {
        ResourceRef which;
        which.bind(camera);
        // The view is looked up before its handle is released, since afterwards the camera no
        // longer leads to it.
        CameraView* view = target->findView(which);
        view->instanceLink.unlink();
        view->camera.release();
    }
    // Emptying the handle alone removes nothing: the dead view is still counted beside the kept
    // one until the next render().
    EXPECT_EQ(camera_ids(target).size(), 2u);
    target->render();
    EXPECT_EQ(camera_ids(target), std::vector<std::uint32_t>{kept->id});
    EXPECT_TRUE(target->inactiveViews.isEmpty());

    // The camera's unload deletes its views through the resource services.
    EXPECT_EQ(kept->unload(1), 0);
    EXPECT_TRUE(target->activeViews.isEmpty());
}

// releaseViews() empties what an active view has gathered but keeps the view itself in the active
// list, so it can be filled again. The viewport's active flag is clear afterwards.
TEST_F(RenderViewportViews, ReleasingViewsEmptiesTheActiveViewsEntries) {
    Resource* type = cameraType(90.0f, 0.0f);
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    CameraView* view = activeView(target, instanceOf(type, placement(0, 0, 0, 0, 0)));
    ASSERT_NE(view, nullptr);
    ResourceRef none;
    // Entries with empty handles are enough here, as only their presence in the view's lists is
    // checked.
    view->objectEntries.append(new ObjectEntry(none, none, view));
    view->lightEntries.append(new LightEntry(none, none, view));
    target->releaseViews();
    EXPECT_TRUE(view->objectEntries.isEmpty());
    EXPECT_TRUE(view->lightEntries.isEmpty());
    EXPECT_EQ(target->flags & RND_VIEWPORT_ACTIVE, 0u);
    EXPECT_EQ(target->nextActiveView(nullptr), view);
}

// The buffer is static and its life follows liveViews: two views cause one creation, deleting the
// first leaves the buffer for the second, and deleting the second releases it.
TEST_F(RenderViewportViews, TheFirstViewMakesTheSharedIndexBufferTheLastReleasesIt) {
    Resource* type = cameraType(90.0f, 0.0f);
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    // Clearing the log here leaves out whatever the setup created, so exactly one creation line
    // can be expected.
    d3d_record_log_clear();
    CameraView* one = activeView(target, instanceOf(type, placement(0, 0, 0, 0, 0)));
    CameraView* two = activeView(target, instanceOf(type, placement(0, 0, 0, 0, 0)));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // The size is in bytes: 999 indices of 16 bits take 999 * 2 = 1998.
    EXPECT_EQ(rnd_test_log_lines("CreateIndexBuffer("),
              std::vector<std::string>{"CreateIndexBuffer(1998, WRITEONLY, INDEX16, MANAGED)"});
    ASSERT_NE(CameraView::sortIndices, nullptr);
    EXPECT_EQ(CameraView::sortIndices->indexCount, 999);
    EXPECT_EQ(CameraView::liveViews, 2);
    RenderViewport::deleteView(one);
    EXPECT_NE(CameraView::sortIndices, nullptr);
    RenderViewport::deleteView(two);
    EXPECT_EQ(CameraView::sortIndices, nullptr);
    EXPECT_EQ(CameraView::liveViews, 0);
}

// A missing index buffer must not stop a view from being created or, once a device exists, from
// being rendered.
TEST_F(RenderViewportViews, WithoutTheIndexBufferViewsStillRender) {
    Resource* type = cameraType(90.0f, 0.0f);
    Resource* camera = instanceOf(type, placement(0, 0, 0, 0, 0));
    // No device: the buffer cannot be made.
    closeWindow();
    // The shutdown has to come before the first view is created, because that is when the shared
    // buffer would be made.
    rnd_system.shutdown();
    RenderViewportParams params = {0, 0.0f, 0.0f, 1.0f, 1.0f};
    ResourceRef viewportHandle;
    viewportHandle.bind(res_create_viewport(0, 0, 0.0f, 0.0f, 1.0f, 1.0f));
    // This viewport is a local built straight from its parameters, so its view is made while the
    // render system is down.
    RenderViewport early(viewportHandle, params);
    ResourceRef handle;
    handle.bind(camera);
    ASSERT_NE(early.findOrCreateView(handle), nullptr);
    EXPECT_EQ(CameraView::sortIndices, nullptr);
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    early.markActive();
    early.activateView(handle, 0);
    driver()->slots.clear();
    // Startup may log calls of its own; clearing here ties the single Clear line below to this
    // render.
    d3d_record_log_clear();
    early.render();
    // One Clear line shows that the single active view was reached and drawn.
    EXPECT_EQ(rnd_test_log_lines("Clear(").size(), 1u);
}

} // namespace

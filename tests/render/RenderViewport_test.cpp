/*
 * Checks a viewport on its own: the order it stores, the views it owns, and the rectangle that
 * render() sends to the device. The first test works on the object and its lists alone. The other
 * two start the render system at 640 x 480 on the recording driver, clear the log after startup,
 * and compare the lines that render() adds.
 */
#include "render/RenderViewport.h"

#include "render/RenderSystem.h"
#include "tests/render/RenderSystemTestEngine.h"

#include <limits>

namespace {

using RenderViewportTest = RenderSystemTest;

// A view element that counts its deletions.
class CountedView : public T_ListNode {
public:
    // The count is static because a deleted view can no longer be asked; it is shared by all
    // instances, so a test resets it first.
    ~CountedView() override { ++deleted; }
    static inline int deleted = 0;
};

TEST_F(RenderViewportTest, OrderMinusOneIsNoOrderAndTheDestructorTakesItsViews) {
    ResourceRef handle;
    bind(handle, UC_VIEWPORT, 0x10001);
    RenderViewportParams params = {-1, 0.0f, 0.0f, 1.0f, 1.0f};
    RenderViewport* viewport = new RenderViewport(handle, params);
    EXPECT_EQ(viewport->order, 0);
    EXPECT_EQ(viewport->flags, 0u);
    viewport->setOrder(4);
    viewport->setOrder(-1);
    EXPECT_EQ(viewport->order, 4);
    // One reference is the test's handle, the other the viewport's own; deleting the viewport
    // brings the count back to 1.
    EXPECT_EQ(handle.target()->references.count(), 2);

    CountedView::deleted = 0;
    viewport->activeViews.append(new CountedView());
    viewport->inactiveViews.append(new CountedView());
    viewport->inactiveViews.append(new CountedView());
    // Null is accepted and deletes nothing, so the count below comes from the inactive view alone.
    RenderViewport::deleteView(nullptr);
    RenderViewport::deleteView(viewport->inactiveViews.first());
    EXPECT_EQ(CountedView::deleted, 1);

    T_List list;
    list.append(viewport);
    delete viewport;
    // The remaining active view and inactive view go with the viewport: 1 + 2 = 3.
    EXPECT_EQ(CountedView::deleted, 3);
    // The destructor also unlinks the viewport, so the list is not left with a dangling node.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(handle.target()->references.count(), 1);
}

// 0.999 tells truncation from rounding: 0.999 * 480 is 479.52 and must give 479, not 480. A NaN
// fraction must end as 0.
TEST_F(RenderViewportTest, ThePixelRectangleFollowsTheScreenAndIsTruncated) {
    static const struct {
        float left, top, width, height;
        const char* line;
    } rows[] = {
        {0.25f, 0.5f, 0.5f, 0.25f, "SetViewport(160, 240, 320, 120, 0, 1)"},
        {0.0f, 0.0f, 0.999f, 0.999f, "SetViewport(0, 0, 639, 479, 0, 1)"},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f,
         "SetViewport(0, 0, 0, 0, 0, 1)"},
    };
    rnd_test_use_record();
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    ResourceRef handle;
    bind(handle, UC_VIEWPORT, 0x10001);
    for (const auto& row : rows) {
        RenderViewportParams params = {1, row.left, row.top, row.width, row.height};
        RenderViewport viewport(handle, params);
        d3d_record_log_clear();
        viewport.render();
        EXPECT_EQ(d3d_record_log_lines(), std::vector<std::string>{row.line}) << row.line;
    }
}

TEST_F(RenderViewportTest, ARectangleBeyondTheScreenIsRefusedAsAFailure) {
    rnd_test_use_record();
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    ResourceRef handle;
    bind(handle, UC_VIEWPORT, 0x10001);
    RenderViewportParams params = {1, 0.0f, 0.0f, 1e30f, 1.0f};
    RenderViewport viewport(handle, params);
    d3d_record_log_clear();
    testing::internal::CaptureStderr();
    viewport.render();
    std::vector<std::string> boxes = rnd_test_split_lines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(boxes, std::vector<std::string>{"Varnok: D3DERR_INVALIDCALL"});
    // The width 1e30 * 640 does not fit an int and is held at 2147483647, while the height stays
    // 480.
    EXPECT_EQ(d3d_record_log_lines().front(), "SetViewport(0, 0, 2147483647, 480, 0, 1)");
    // The refused call also takes the device down, so nothing may use rnd_device after such a
    // render.
    EXPECT_EQ(rnd_device, nullptr);
}

} // namespace

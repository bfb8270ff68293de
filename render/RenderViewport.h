#pragma once

#include "platform/T_List.h"
#include "render/RenderObjectLink.h"
#include "resources/ResourceRef.h"

#include <cstdint>

// What a viewport is made with: its drawing order (-1 leaves the order as it
// is) and its rectangle as fractions of the screen.
struct RenderViewportParams {
    std::int32_t order;
    float left;
    float top;
    float width;
    float height;
};

// Bits of RenderViewport::flags.
enum RenderViewportFlag : std::uint32_t {
    RND_VIEWPORT_ACTIVE = 1u << 0, // active: its views may clear
};

// The render system's entry for one viewport resource: a rectangle of the
// screen in fractions and the camera views drawing into it. It lives in the
// render system's active list (sorted by order, drawn first to last, so later
// viewports draw over earlier ones) or its inactive list, and is deleted by
// the render system once its resource has died. Views are list elements
// deleted through their virtual destructor. Game thread only.
class CameraView;

class RenderViewport : public T_ListNode {
public:
    // Designates what viewport designates; flags 0; order from the parameters
    // (0 for -1); the pixel rectangle follows the screen when the render
    // system runs.
    RenderViewport(const ResourceRef& viewport, const RenderViewportParams& params);
    // Deletes every view and releases the handle; leaves its list.
    ~RenderViewport() override;

    // Ignores -1.
    void setOrder(std::int32_t newOrder);
    void markActive() { flags |= RND_VIEWPORT_ACTIVE; }
    // Lets go of the active views' entries and clears the active bit.
    void releaseViews();
    // Sets the pixel rectangle as the driver viewport, deletes the views
    // whose camera died, then draws the active views in order.
    void render();

    // The view of the camera (by resource id, inactive list first), made and
    // appended to the inactive list when missing; null when the camera is
    // not a loaded camera render instance of a loaded camera type.
    CameraView* findOrCreateView(ResourceRef& camera);
    // By resource id, active list first; null when absent.
    CameraView* findView(const ResourceRef& camera);
    // An inactive view takes the order (-1 keeps its own) and the clear bit
    // and joins the active list before the first view whose order, compared
    // unsigned, is not lower. An active view is returned as it is. Null when
    // the camera has no view.
    CameraView* activateView(const ResourceRef& camera, std::int32_t order);
    // The camera's active view lets go of its entries and its clear bit and
    // goes to the end of the inactive list.
    void deactivateView(const ResourceRef& camera);
    // The first active view for null, else the following one; null at the end.
    CameraView* nextActiveView(CameraView* view);
    // The last active view for null, else the preceding one; null when done.
    CameraView* prevActiveView(CameraView* view);
    // Deletes one object a viewport or camera keeps (null is ignored).
    static void deleteView(T_ListNode* view);

    // The pixel rectangle from the relative one and the screen size.
    void computePixelRect();

    std::uint32_t flags = 0;
    std::int32_t order = 0;
    ResourceRef viewport;
    // Its place in the viewport resource's object list, when it was made for
    // the resource's data (RenderSystem::addViewportFor).
    RenderObjectLink resourceLink{this};
    T_List activeViews;
    T_List inactiveViews;
    float left;
    float top;
    float width;
    float height;
    float pixelLeft = 0.0f;
    float pixelTop = 0.0f;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
};

// The viewport of the list whose resource id is id; null when none.
RenderViewport* rnd_viewport_in(const T_List& list, std::uint32_t id);

/*
 * Keeps the camera views of one screen rectangle in two lists, active and inactive, and draws the
 * active ones in ascending order. A view is made in the inactive list, moves by activation to its
 * sorted place among the active ones and goes back on deactivation; cameras are looked up by
 * resource id. Each render first derives the pixel rectangle from the screen size, hands it to the
 * render system and drops views whose camera id has become 0, then begins and draws the rest.
 */
#include "render/RenderViewport.h"

#include "render/CameraView.h"
#include "render/RenderSystem.h"
#include "render/rnd_list.h"

#include <cmath>

namespace {

// Truncates toward zero as a conversion does, but a NaN gives 0 and a value
// beyond the 32-bit range its nearest end, so any rectangle a resource holds
// reaches the driver as a rectangle (which the driver may refuse).
std::int32_t to_pixel(float value) {
    // Must come first: a NaN fails both range tests below and would reach the conversion, which is
    // undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // As a float this limit rounds to 2147483648, so the largest value that passes on is
    // 2147483520, which converts.
    if (value >= 2147483647.0f) {
        return 2147483647;
    }
    if (value <= -2147483648.0f) {
        return -2147483647 - 1;
    }
    return static_cast<std::int32_t>(value);
}

CameraView* find_view(const T_List& list, std::uint32_t id) {
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        CameraView* view = static_cast<CameraView*>(node);
        if (view->camera.id() == id) {
            return view;
        }
    }
    return nullptr;
}

void delete_dead_views(T_List& list) {
    T_ListNode* node = list.first();
    while (node != nullptr) {
        // Read before the delete, which takes the node and its links away.
        T_ListNode* following = node->next();
        if (static_cast<CameraView*>(node)->camera.id() == 0) {
            delete node;
        }
        node = following;
    }
}

} // namespace

RenderViewport* rnd_viewport_in(const T_List& list, std::uint32_t id) {
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        RenderViewport* viewport = static_cast<RenderViewport*>(node);
        if (viewport->viewport.id() == id) {
            return viewport;
        }
    }
    return nullptr;
}

RenderViewport::RenderViewport(const ResourceRef& handle, const RenderViewportParams& params)
    : left(params.left), top(params.top), width(params.width), height(params.height) {
    viewport.assign(handle);
    setOrder(params.order);
    // Without a render system there is no screen size yet; render computes the rectangle again
    // each time.
    if (rnd_render_system != nullptr) {
        computePixelRect();
    }
}

RenderViewport::~RenderViewport() {
    // Ends because a deleted view takes itself out of its list, so first() moves on.
    while (!activeViews.isEmpty()) {
        delete activeViews.first();
    }
    while (!inactiveViews.isEmpty()) {
        delete inactiveViews.first();
    }
}

void RenderViewport::setOrder(std::int32_t newOrder) {
    if (newOrder != -1) {
        order = newOrder;
    }
}

void RenderViewport::releaseViews() {
    for (T_ListNode* node = activeViews.first(); node != nullptr; node = node->next()) {
        static_cast<CameraView*>(node)->releaseEntries();
    }
    flags &= ~RND_VIEWPORT_ACTIVE;
}

CameraView* RenderViewport::findOrCreateView(ResourceRef& camera) {
    CameraView* view = find_view(inactiveViews, camera.id());
    if (view == nullptr) {
        view = find_view(activeViews, camera.id());
    }
    if (view != nullptr) {
        return view;
    }
    RenderInstanceData* instance = nullptr;
    CameraTypeData* type = nullptr;
    // The camera is checked before anything is made, so a failure leaves both lists as they were.
    if (!rnd_camera_data(camera, &instance, &type, nullptr)) {
        return nullptr;
    }
    view = new CameraView(camera, instance, type);
    view->viewport = this;
    inactiveViews.append(view);
    return view;
}

CameraView* RenderViewport::findView(const ResourceRef& camera) {
    CameraView* view = find_view(activeViews, camera.id());
    return view != nullptr ? view : find_view(inactiveViews, camera.id());
}

CameraView* RenderViewport::activateView(const ResourceRef& camera, std::int32_t newOrder) {
    CameraView* view = find_view(inactiveViews, camera.id());
    if (view == nullptr) {
        return find_view(activeViews, camera.id());
    }
    view->setOrder(newOrder);
    view->enableClear();
    // A node has one set of links, so the view leaves the inactive list before it joins the other.
    view->unlink();
    // Before the first view whose order is not lower: of equal orders the one
    // activated last draws first.
    T_ListNode* before = activeViews.first();
    // With orders 1, 3, 5 active, a new 3 stops at the old 3 and goes in front of it. The unsigned
    // comparison puts negative orders last: -2 counts as 4294967294.
    while (before != nullptr &&
           static_cast<std::uint32_t>(static_cast<CameraView*>(before)->order) <
               static_cast<std::uint32_t>(view->order)) {
        before = before->next();
    }
    rnd_list_insert_before(activeViews, before, view);
    return view;
}

void RenderViewport::deactivateView(const ResourceRef& camera) {
    CameraView* view = find_view(activeViews, camera.id());
    if (view == nullptr) {
        return;
    }
    view->deactivate();
    view->unlink();
    inactiveViews.append(view);
}

CameraView* RenderViewport::nextActiveView(CameraView* view) {
    T_ListNode* node = view == nullptr ? activeViews.first() : view->next();
    return static_cast<CameraView*>(node);
}

CameraView* RenderViewport::prevActiveView(CameraView* view) {
    return static_cast<CameraView*>(rnd_list_previous(activeViews, view));
}

void RenderViewport::computePixelRect() {
    int screenWidth = 0;
    int screenHeight = 0;
    rnd_render_system->getScreenSize(&screenWidth, &screenHeight);
    // On a 640 x 480 screen, left 0.5 gives 320 and height 0.25 gives 120.
    pixelLeft = static_cast<float>(screenWidth) * left;
    pixelTop = static_cast<float>(screenHeight) * top;
    pixelWidth = static_cast<float>(screenWidth) * width;
    pixelHeight = static_cast<float>(screenHeight) * height;
}

void RenderViewport::render() {
    if (rnd_render_system == nullptr) {
        return;
    }
    computePixelRect();
    RenderRect rect = {to_pixel(pixelLeft), to_pixel(pixelTop), to_pixel(pixelWidth),
                       to_pixel(pixelHeight)};
    rnd_render_system->setViewport(rect);

    // Before the drawing loop, so no view with a dead camera begins a frame.
    delete_dead_views(inactiveViews);
    delete_dead_views(activeViews);
    // From the float rectangle, not the truncated one the driver gets.
    float viewportAspect = pixelWidth / pixelHeight;
    for (T_ListNode* node = activeViews.first(); node != nullptr; node = node->next()) {
        CameraView* view = static_cast<CameraView*>(node);
        view->beginFrame(viewportAspect);
        view->render(this);
    }
}

void RenderViewport::deleteView(T_ListNode* view) {
    delete view;
}

#include "render/RenderViewport.h"

#include "render/RenderSystem.h"

#include <cmath>

namespace {

// Truncates toward zero as a conversion does, but a NaN gives 0 and a value
// beyond the 32-bit range its nearest end, so any rectangle a resource holds
// reaches the driver as a rectangle (which the driver may refuse).
std::int32_t to_pixel(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0f) {
        return 2147483647;
    }
    if (value <= -2147483648.0f) {
        return -2147483647 - 1;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

RenderViewport::RenderViewport(const ResourceRef& handle, const RenderViewportParams& params)
    : left(params.left), top(params.top), width(params.width), height(params.height) {
    viewport.assign(handle);
    setOrder(params.order);
    if (rnd_render_system != nullptr) {
        computePixelRect();
    }
}

RenderViewport::~RenderViewport() {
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
    flags &= ~RND_VIEWPORT_ACTIVE;
}

void RenderViewport::computePixelRect() {
    int screenWidth = 0;
    int screenHeight = 0;
    rnd_render_system->getScreenSize(&screenWidth, &screenHeight);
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
}

void RenderViewport::deleteView(T_ListNode* view) {
    delete view;
}

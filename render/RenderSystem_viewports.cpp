#include "render/RenderSystem.h"

#include "render/rnd_list.h"
#include "resources/res_types.h"

namespace {

RenderViewport* find_in(const T_List& list, std::uint32_t id) {
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        RenderViewport* viewport = static_cast<RenderViewport*>(node);
        if (viewport->viewport.id() == id) {
            return viewport;
        }
    }
    return nullptr;
}

} // namespace

RenderViewport* RenderSystem::addViewport(const ResourceRef& handle,
                                          const RenderViewportParams* params) {
    if (params == nullptr) {
        // Asks the viewport resource to load. Its data names no parameters
        // the render system can read, so the resource's own type hands them
        // over when it registers: nothing is made here.
        ResourceRef resource;
        resource.assign(handle);
        resource.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
        return nullptr;
    }
    RenderViewport* viewport = new RenderViewport(handle, *params);
    if (viewport != nullptr) {
        inactive.append(viewport);
    }
    return viewport;
}

RenderViewport* RenderSystem::findViewport(const ResourceRef& handle) {
    RenderViewport* viewport = find_in(inactive, handle.id());
    return viewport != nullptr ? viewport : find_in(active, handle.id());
}

void RenderSystem::activateViewport(ResourceRef& handle, std::int32_t order) {
    Resource* resource = handle.getResource();
    if (resource == nullptr || resource->type != UC_VIEWPORT) {
        return;
    }
    RenderViewport* viewport = find_in(inactive, handle.id());
    if (viewport == nullptr) {
        return;
    }
    viewport->setOrder(order);
    viewport->unlink();
    // Before the first viewport whose order is not lower: of equal orders the
    // one activated last draws first.
    T_ListNode* before = active.first();
    while (before != nullptr && static_cast<RenderViewport*>(before)->order < viewport->order) {
        before = before->next();
    }
    rnd_list_insert_before(active, before, viewport);
    viewport->markActive();
}

int RenderSystem::deactivateViewport(ResourceRef& handle) {
    Resource* resource = handle.getResource();
    if (resource == nullptr) {
        return 0;
    }
    switch (resource->type) {
    case UC_VIEWPORT: {
        RenderViewport* viewport = find_in(active, handle.id());
        if (viewport != nullptr) {
            viewport->releaseViews();
            viewport->unlink();
            inactive.append(viewport);
        }
        return 0;
    }
    case UC_TRCAMERA:
    case UC_TRMICROPHONE:
    case UC_SOUNDMIXER:
        return 1;
    default:
        return 0;
    }
}

RenderViewport* RenderSystem::nextViewportTopDown(RenderViewport* viewport) {
    return static_cast<RenderViewport*>(rnd_list_previous(active, viewport));
}

RenderViewport* rnd_next_active_viewport(RenderViewport* viewport) {
    T_ListNode* node =
        viewport == nullptr ? rnd_system.activeViewports().first() : viewport->next();
    return static_cast<RenderViewport*>(node);
}

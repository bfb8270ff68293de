/*
 * Keeps the viewports on two lists: inactive, where new ones start, and active, sorted by rising
 * order. Activating a viewport moves it from the first to the second, and deactivating moves it
 * back, so a viewport is on one list at a time. addViewport and addViewportFor call each other:
 * without parameters the first loads the viewport record, the second turns that record into
 * parameters, and the first then builds the viewport from them.
 */
#include "render/RenderSystem.h"

#include "render/rnd_list.h"
#include "resources/ViewportResource.h"
#include "resources/res_types.h"

RenderViewport* RenderSystem::addViewport(const ResourceRef& handle,
                                          const RenderViewportParams* params) {
    if (params == nullptr) {
        ResourceRef resource;
        resource.assign(handle);
        Resource* record = resource.getResource();
        // Only a viewport's data is a viewport parameter record.
        if (record == nullptr || record->type != UC_VIEWPORT) {
            return nullptr;
        }
        // Has to be read before the acquire, which may itself load the record and so change the
        // answer.
        bool wasLoaded = record->isLoaded();
        auto* data = static_cast<ViewportData*>(resource.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
        if (data == nullptr) {
            return nullptr;
        }
        // A load in this acquire registered the resource itself: making a
        // second viewport here would leave one the resource cannot delete.
        DualListNode* made = data->objects.first(RES_VIEW_LIST_SLOT);
        if (!wasLoaded && made != nullptr) {
            return static_cast<RenderViewport*>(static_cast<RenderObjectLink*>(made)->owner);
        }
        // A record that was loaded before gets a further viewport here, even if its list already
        // holds one.
        return addViewportFor(handle, data);
    }
    RenderViewport* viewport = new RenderViewport(handle, *params);
    if (viewport != nullptr) {
        inactive.append(viewport);
    }
    return viewport;
}

RenderViewport* RenderSystem::addViewportFor(const ResourceRef& handle, ViewportData* data) {
    if (data == nullptr) {
        return nullptr;
    }
    RenderViewportParams params = {data->priority, data->left, data->top, data->width,
                                   data->height};
    RenderViewport* viewport = addViewport(handle, &params);
    if (viewport != nullptr) {
        // This link lets the record find its viewports; addViewport reads the owner back from the
        // first one.
        data->objects.append(RES_VIEW_LIST_SLOT, &viewport->resourceLink);
    }
    return viewport;
}

// When viewports on both lists share the id, the inactive one is returned.
RenderViewport* RenderSystem::findViewport(const ResourceRef& handle) {
    RenderViewport* viewport = rnd_viewport_in(inactive, handle.id());
    return viewport != nullptr ? viewport : rnd_viewport_in(active, handle.id());
}

void RenderSystem::activateViewport(ResourceRef& handle, std::int32_t order) {
    Resource* resource = handle.getResource();
    if (resource == nullptr || resource->type != UC_VIEWPORT) {
        return;
    }
    // Only the inactive list is searched, so activating an active viewport again changes neither
    // its order nor its place.
    RenderViewport* viewport = rnd_viewport_in(inactive, handle.id());
    if (viewport == nullptr) {
        return;
    }
    // The order is set before the search below, which compares against it.
    viewport->setOrder(order);
    viewport->unlink();
    // Before the first viewport whose order is not lower: of equal orders the
    // one activated last draws first.
    T_ListNode* before = active.first();
    while (before != nullptr && static_cast<RenderViewport*>(before)->order < viewport->order) {
        // With active orders 1, 3, 3 and 5, a new 3 goes right after the 1. If all orders are
        // lower, before ends as null.
        before = before->next();
    }
    rnd_list_insert_before(active, before, viewport);
    viewport->markActive();
}

// Returns 1 only for the three resource types that are left untouched here, and 0 for everything
// else, including a viewport that was just moved or was not active.
int RenderSystem::deactivateViewport(ResourceRef& handle) {
    Resource* resource = handle.getResource();
    if (resource == nullptr) {
        return 0;
    }
    switch (resource->type) {
    case UC_VIEWPORT: {
        RenderViewport* viewport = rnd_viewport_in(active, handle.id());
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

// The active list rises in order, so walking it backwards visits the highest order first, the
// reverse of rnd_next_active_viewport.
RenderViewport* RenderSystem::nextViewportTopDown(RenderViewport* viewport) {
    return static_cast<RenderViewport*>(rnd_list_previous(active, viewport));
}

// Null starts the walk and a null result ends it. The viewport passed in must still be on the
// active list, since its own link is followed: after a move the walk would go on through the
// inactive list.
RenderViewport* rnd_next_active_viewport(RenderViewport* viewport) {
    T_ListNode* node =
        viewport == nullptr ? rnd_system.activeViewports().first() : viewport->next();
    return static_cast<RenderViewport*>(node);
}

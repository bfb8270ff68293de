/*
 * Carries camera operations from resource handles to the renderer viewport that holds the views,
 * and walks or queries those views. Activation and deactivation go through camera_viewport, which
 * yields both the viewport and the answer for the caller. The walks start from null and end with
 * null, and the view queries accept a null view.
 */
#include "render/CameraView.h"
#include "render/RenderSystem.h"
#include "resources/res_types.h"

namespace {

// The viewport of a camera operation's handle: for a viewport resource its
// renderer viewport (null when it has none) and the answer 0; a sound mixer
// answers 1, anything else 0, with no viewport.
RenderViewport* camera_viewport(RenderSystem& system, ResourceRef& handle, int* answer) {
    // The answer is written before the type test, so a sound mixer's 1 survives the null return
    // and callers can hand it on unchanged.
    Resource* resource = handle.getResource();
    *answer = resource != nullptr && resource->type == UC_SOUNDMIXER ? 1 : 0;
    if (resource == nullptr || resource->type != UC_VIEWPORT) {
        return nullptr;
    }
    return system.findViewport(handle);
}

} // namespace

void RenderSystem::addCamera(const ResourceRef& viewportHandle, ResourceRef& camera) {
    // Looks in the active list first and compares only the id; the handle's resource type is not
    // tested here.
    RenderViewport* viewport = rnd_viewport_in(active, viewportHandle.id());
    if (viewport == nullptr) {
        viewport = rnd_viewport_in(inactive, viewportHandle.id());
    }
    if (viewport != nullptr) {
        viewport->findOrCreateView(camera);
    }
}

void RenderSystem::removeCamera(const ResourceRef& viewportHandle, const ResourceRef& camera) {
    RenderViewport* viewport = findViewport(viewportHandle);
    if (viewport != nullptr) {
        RenderViewport::deleteView(viewport->findView(camera));
    }
}

int RenderSystem::activateCamera(ResourceRef& viewportHandle, const ResourceRef& camera,
                                 void* /*reserved*/, std::int32_t order) {
    int answer = 0;
    if (RenderViewport* viewport = camera_viewport(*this, viewportHandle, &answer)) {
        viewport->activateView(camera, order);
    }
    return answer;
}

int RenderSystem::deactivateCamera(ResourceRef& viewportHandle, const ResourceRef& camera) {
    int answer = 0;
    // No viewport only skips the step: a viewport resource without a renderer viewport still
    // answers 0, the same as a completed call.
    if (RenderViewport* viewport = camera_viewport(*this, viewportHandle, &answer)) {
        viewport->deactivateView(camera);
    }
    return answer;
}

CameraView* RenderSystem::lastCameraView(RenderViewport* viewport) {
    return viewport != nullptr ? viewport->prevActiveView(nullptr) : nullptr;
}

CameraView* RenderSystem::prevCameraView(CameraView* view) {
    // A view that belongs to no viewport ends the walk.
    return view != nullptr && view->viewport != nullptr ? view->viewport->prevActiveView(view)
                                                        : nullptr;
}

int RenderSystem::collectCameraViews(CameraView** out, int capacity) {
    int count = 0;
    for (RenderViewport* viewport = rnd_next_active_viewport(nullptr); viewport != nullptr;
         viewport = rnd_next_active_viewport(viewport)) {
        for (CameraView* view = viewport->nextActiveView(nullptr); view != nullptr;
             view = viewport->nextActiveView(view)) {
            // Tested before the write: with capacity 2 and three views, slots 0 and 1 are filled
            // and 2 is returned. Capacity 0 leaves out untouched.
            if (count >= capacity) {
                return count;
            }
            out[count++] = view;
        }
    }
    return count;
}

Vector3* RenderSystem::worldToScreen(CameraView* view, Vector3* out, const Vector3& world) {
    // For a null view out comes back with its old contents, so the returned pointer does not show
    // whether anything was written.
    if (view != nullptr) {
        view->project(out, world);
    }
    return out;
}

Vector3* RenderSystem::screenToWorld(CameraView* view, Vector3* out, const Vector3& screen) {
    if (view != nullptr) {
        view->unproject(out, screen);
    }
    return out;
}

CameraView* rnd_first_camera_view(RenderViewport* viewport) {
    return viewport != nullptr ? viewport->nextActiveView(nullptr) : nullptr;
}

CameraView* rnd_next_camera_view(CameraView* view) {
    // Follows the view's own list link, so fetch the next view before deleting this one.
    return view != nullptr ? static_cast<CameraView*>(view->next()) : nullptr;
}

const float (*rnd_camera_view_frustum(const CameraView* view))[4] {
    // Points at the view's own planes, not a copy, so it must not be used after the view is
    // deleted.
    return view != nullptr ? view->planes : nullptr;
}

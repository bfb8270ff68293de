/*
 * Finds what lies under a screen point by casting one ray per camera view. Viewports are tried
 * from the top down, and the views of each from the last to the first; the first view whose ray
 * hits something ends the search. A viewport that contains the point but yields no hit does not
 * block the ones below it. Results go to optional outputs, and the work is done through the
 * function table res_services, whose entries are tested for null before use.
 */
#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceServices.h"
#include "resources/res_pick.h"

namespace {

// Render units to metres.
constexpr float kToMetres = 0.1f;

// Written so that a coordinate that is not a number lies outside.
bool within_screen(float c) {
    return c >= -1.0f && c <= 1.0f;
}

// The nearest hit of one view's ray through (px, py) of its viewport.
int cast_view(CameraView* view, float px, float py, ResourceRayHit* hit, Vector3* farPoint,
              Vector3* nearPoint) {
    // Without a world root for the view, or without the two services, the view counts as a miss
    // and the search goes on.
    const ResourceServices& s = res_services;
    ResourceRef* root = s.cameraViewWorldRoot != nullptr ? s.cameraViewWorldRoot(view) : nullptr;
    if (root == nullptr || s.screenToWorld == nullptr || s.rayCast == nullptr) {
        return 0;
    }
    Vector3 far = {};
    Vector3 near = {};
    // Depth 1 gives the far end of the ray and depth 0 the near end; py changes sign for this
    // call.
    s.screenToWorld(view, &far, Vector3{px, -py, 1.0f});
    s.screenToWorld(view, &near, Vector3{px, -py, 0.0f});
    far.scale(kToMetres);
    near.scale(kToMetres);
    *farPoint = far;
    *nearPoint = near;
    return s.rayCast(far, near, *root, hit);
}

} // namespace

int res_pick_screen(const Vector3& screen, ResourceRef* handle, TrackedPtr* body, Vector3* point,
                    Vector3* normal, int* triangle, float* fraction, Vector3* farPoint,
                    Vector3* nearPoint) {
    // Outputs are cleared before any early return, so a miss leaves no old result in them.
    // farPoint and nearPoint are the exception: they are written only on a hit.
    if (handle != nullptr) {
        handle->release();
    }
    if (body != nullptr) {
        body->release();
    }
    if (point != nullptr) {
        point->setZero();
    }
    if (normal != nullptr) {
        normal->setZero();
    }
    if (triangle != nullptr) {
        *triangle = -1;
    }
    if (fraction != nullptr) {
        *fraction = 0.0f;
    }
    const ResourceServices& s = res_services;
    if (s.nextViewportTopDown == nullptr || s.lastCameraView == nullptr ||
        s.prevCameraView == nullptr || s.viewportRect == nullptr) {
        return 0;
    }
    for (RenderViewport* viewport = s.nextViewportTopDown(nullptr); viewport != nullptr;
         viewport = s.nextViewportTopDown(viewport)) {
        // Holds start x, start y, width and height as fractions of the screen, while the point
        // runs from -1 to 1. With start 0.5 and width 0.5, x = 0.5 gives (0.5 - 0) / 0.5 - 1 = 0,
        // the middle of the viewport.
        float rect[4] = {};
        s.viewportRect(viewport, rect);
        // A viewport without width or height gives 0 / 0 at its edge: such
        // a point is not a number and is passed over with the outside ones.
        float px = (screen.x - (2.0f * rect[0] - 1.0f)) / rect[2] - 1.0f;
        float py = (screen.y - (2.0f * rect[1] - 1.0f)) / rect[3] - 1.0f;
        if (!within_screen(px) || !within_screen(py)) {
            continue;
        }
        for (CameraView* view = s.lastCameraView(viewport); view != nullptr;
             view = s.prevCameraView(view)) {
            ResourceRayHit hit;
            Vector3 far = {};
            Vector3 near = {};
            if (cast_view(view, px, py, &hit, &far, &near) == 0) {
                continue;
            }
            if (handle != nullptr) {
                handle->bind(hit.resource);
            }
            if (body != nullptr) {
                body->moveTo(hit.body);
            }
            if (point != nullptr) {
                *point = hit.point;
            }
            if (normal != nullptr) {
                *normal = hit.normal;
            }
            if (triangle != nullptr) {
                *triangle = hit.triangle;
            }
            if (fraction != nullptr) {
                *fraction = hit.fraction;
            }
            if (farPoint != nullptr) {
                *farPoint = far;
            }
            if (nearPoint != nullptr) {
                *nearPoint = near;
            }
            return 1;
        }
    }
    return 0;
}

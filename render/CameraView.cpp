/*
 * Moves points between world and device space for a view and decides how much detail a resource is
 * asked for. Both conversions share one helper for the divide by w and differ in the matrices and
 * their order. The detail request takes the view's position and lens factors, then uses the frame
 * stamp on the resource to combine requests from several views.
 */
#include "render/CameraView.h"

#include "platform/Bound.h"
#include "render/d3d8/IndexBuffer.h"
#include "resources/InstanceResource.h"
#include "resources/Resource.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"

#include <cmath>

int CameraView::liveViews = 0;
IndexBuffer* CameraView::sortIndices = nullptr;

void CameraView::setOrder(std::int32_t newOrder) {
    if (newOrder != -1) {
        order = newOrder;
    }
}

void CameraView::deactivate() {
    releaseEntries();
    clearFlags &= ~RND_VIEW_CLEAR;
}

Vector3 CameraView::position() const {
    // Points are row vectors here, so row 3 of the camera matrix is its translation.
    return Vector3{cameraMatrix.m[3][0], cameraMatrix.m[3][1], cameraMatrix.m[3][2]};
}

namespace {

// (p, 1) times m, divided by the resulting w.
void transform_projected(const Matrix4& m, const Vector3& p, Vector3* out) {
    float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    // Nothing guards the divide, so callers must pass points whose w is not zero.
    out->x = x / w;
    out->y = y / w;
    out->z = z / w;
}

} // namespace

void CameraView::project(Vector3* out, const Vector3& world) const {
    Vector3 eye;
    viewMatrix.transformPoint(world, eye);
    transform_projected(projection, eye, out);
}

// Undoes project in reverse order: the inverse projection, with its own divide by w, leads back to
// eye space, and the camera matrix leads from there to the world.
void CameraView::unproject(Vector3* out, const Vector3& device) const {
    Vector3 eye;
    transform_projected(inverseProjection, device, &eye);
    cameraMatrix.transformPoint(eye, *out);
}

void CameraView::requestInstanceDetail(Resource* resource, int forceZero) {
    // A value stamped in an earlier frame counts as 0, so the frame's first positive request gets
    // through.
    float previous =
        resource->requestFrame == world_frame_counter ? resource->requestedDetail : 0.0f;
    float wanted = 0.0f;
    if (forceZero == 0) {
        // A record that is no instance has no bound: it is seen whole.
        const Bound* bound = resource->isInstance() != 0
                                 ? &static_cast<InstanceResource*>(resource)->bound
                                 : nullptr;
        if (bound == nullptr || bound->mode == BOUND_INF) {
            wanted = 1.0f;
        } else {
            float radius = 0.0f;
            if (bound->mode == BOUND_SPHERE) {
                radius = bound->extent.x;
            } else if (bound->mode == BOUND_AABB) {
                const Vector3& e = bound->extent;
                // The box is treated as a sphere with the length of its extent as radius: (3, 4,
                // 0) gives 5.
                radius = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
            }
            Vector3 camera = position();
            // The camera position is in decimetres and the bound in metres, hence the factor 0.1.
            float dx = camera.x * 0.1f - bound->center.x;
            float dy = camera.y * 0.1f - bound->center.y;
            float dz = camera.z * 0.1f - bound->center.z;
            float distance2 = dx * dx + dy * dy + dz * dz;
            // Closer than 1 cm to the centre counts as full detail, which also keeps the division
            // below away from zero.
            if (distance2 < 0.0001f) {
                wanted = 1.0f;
            } else {
                // Radius over distance, scaled by the lens. Radius 1 at distance 10 with lodAmp 2,
                // halfCotangent 1 and lodBias 0.2 gives 0.1 * 2 * 1 + 0.2 = 0.4.
                wanted = std::sqrt(radius * radius / distance2) * lodAmp * halfCotangent + lodBias;
                if (wanted < 0.0f) {
                    wanted = 0.0f;
                } else if (wanted > 1.0f) {
                    wanted = 1.0f;
                }
            }
        }
    }
    if (resource->type == UC_IGAME && wanted == 0.0f) {
        resource->requestedDetail = 0.0f;
    }
    // A forced zero that is the frame's first request goes out, so that a
    // resource the view no longer wants drops the last frame's value.
    const bool firstZero = forceZero != 0 && resource->requestFrame != world_frame_counter;
    if (previous < wanted || firstZero) {
        resource->requestDetail(wanted);
    }
    // Stamped last, because previous and firstZero both depend on the old stamp.
    resource->requestFrame = world_frame_counter;
}

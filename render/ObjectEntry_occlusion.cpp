/*
 * Turns a render entry's boxes into rectangles on the ground plane and passes them to the
 * occlusion buffer as circles. An entry goes in as an object with a circle around its box, and an
 * occluder mesh adds a second circle that hides what lies behind it. The buffer works out angles
 * as circles arrive, so it must be reset to the current viewpoint before entries register.
 */
#include "render/CameraView.h"
#include "render/ObjectEntry.h"
#include "render/OcclusionBuffer.h"
#include "render/rnd_statistics.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"

#include <cmath>

namespace {

// Types that are never hidden: background and text classes.
constexpr std::int32_t kNeverOccluded = RES_OBJECT_BACKGROUND | RES_OBJECT_TEXT;

float length_of(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The circle of a footprint: the midpoint of corners 0 and 2, the
// diagonal's length.
void circle_of(const float* corners, float* x, float* z) {
    *x = (corners[0] + corners[4]) * 0.5f;
    *z = (corners[1] + corners[5]) * 0.5f;
}

} // namespace

// Both branches write the corners in the same order around the rectangle, so corners 0 and 2 are
// opposite, as circle_of needs. Without a matrix, centre (5, 5) and half sizes (1, 2) in x and z
// give (4, 7), (6, 7), (6, 3), (4, 3).
void rnd_footprint(const Bound& box, const Matrix4* m, EntryFootprint* out, float* corners) {
    const Vector3& c = box.center;
    const Vector3& h = box.extent;
    if (m == nullptr) {
        out->centre = c;
        out->extents = h;
        const float points[8] = {c.x - h.x, c.z + h.z, c.x + h.x, c.z + h.z,
                                 c.x + h.x, c.z - h.z, c.x - h.x, c.z - h.z};
        for (int n = 0; n < 8; ++n) {
            corners[n] = points[n];
        }
    } else {
        // The box is in metres, the matrix in render units.
        Vector3 placed;
        m->transformPoint(Vector3{c.x * 10.0f, c.y * 10.0f, c.z * 10.0f}, placed);
        out->centre = Vector3{placed.x * 0.1f, placed.y * 0.1f, placed.z * 0.1f};
        Vector3 u;
        Vector3 v;
        const float* r0 = m->m[0];
        const float* r1 = m->m[1];
        const float* r2 = m->m[2];
        // u and v are two half diagonals turned by the matrix rows without its translation; the
        // other two corners are their negatives. They stay in metres, so they need no factor of
        // 10.
        u.x = h.x * r0[0] + h.y * r1[0] + h.z * r2[0];
        u.y = h.x * r0[1] + h.y * r1[1] + h.z * r2[1];
        u.z = h.x * r0[2] + h.y * r1[2] + h.z * r2[2];
        v.x = -h.x * r0[0] + h.y * r1[0] + h.z * r2[0];
        v.y = -h.x * r0[1] + h.y * r1[1] + h.z * r2[1];
        v.z = -h.x * r0[2] + h.y * r1[2] + h.z * r2[2];
        const Vector3& o = out->centre;
        const float points[8] = {o.x + v.x, o.z + v.z, o.x + u.x, o.z + u.z,
                                 o.x - v.x, o.z - v.z, o.x - u.x, o.z - u.z};
        for (int n = 0; n < 8; ++n) {
            corners[n] = points[n];
        }
        out->extents = u;
    }
    out->kind = 1;
}

void ObjectEntry::registerOcclusion(CameraView* view, T_List* occluded) {
    OcclusionBuffer* buffer = rnd_occlusion_buffer;
    if (buffer == nullptr || occluded == nullptr || typeData == nullptr || meshData == nullptr ||
        (typeData->flags & kNeverOccluded) != 0 || (meshData->flags & RES_MESH_SKINNED) != 0 ||
        meshData->bound.mode == BOUND_INF) {
        return;
    }
    (void)view;
    const bool occluder = (meshData->flags & RES_MESH_OCCLUDER) != 0;
    // A static entry keeps the footprints it computed until it moves.
    const std::uint32_t kept = RND_ENTRY_STATIC | RND_ENTRY_STATIC_FOOTPRINT;
    // Both bits must be set to skip the work. Code that moves a static entry has to clear
    // RND_ENTRY_STATIC_FOOTPRINT, or the old corners stay in use.
    if ((flags & kept) != kept) {
        const Matrix4* m = nullptr;
        if (boneMatrices != nullptr && matrixCount > 0) {
            m = skinned != 0 ? &world : &boneMatrices[0];
        }
        rnd_footprint(meshData->box, m, &occludee, occludeeCorners);
        if (occluder) {
            rnd_footprint(meshData->occluder, m, &this->occluder, occluderCorners);
        }
        if ((flags & RND_ENTRY_STATIC) != 0) {
            flags |= RND_ENTRY_STATIC_FOOTPRINT;
        }
    }
    unlink();
    occluded->append(this);
    rnd_count(rnd_statistics.occlusion[0], 1);
    float x = 0.0f;
    float z = 0.0f;
    circle_of(occludeeCorners, &x, &z);
    // The radius is the whole half diagonal, height included: half sizes (3, 0, 4) give 5. Too
    // large a circle only makes the object harder to hide.
    buffer->addObjectCircle(x, z, length_of(occludee.extents), this);
    if (occluder) {
        circle_of(occluderCorners, &x, &z);
        const Vector3& h = meshData->occluder.extent;
        // The smaller half size keeps the circle inside the box's rectangle: 3 by 1 gives radius
        // 1. A larger circle would hide things the box does not cover.
        buffer->addOccluderCircle(x, z, h.x < h.z ? h.x : h.z);
        rnd_count(rnd_statistics.occlusion[1], 1);
    }
}

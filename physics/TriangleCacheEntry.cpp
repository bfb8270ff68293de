#include "physics/TriangleCacheEntry.h"

#include "physics/MeshTriangle.h"
#include "physics/PairCache.h"
#include "resources/GameInstanceData.h"

TriangleCacheEntry::~TriangleCacheEntry() {
    unbind();
    shape.clear();
}

namespace {

uint32_t unbinds = 0;

} // namespace

uint32_t TriangleCacheEntry::unbindCount() {
    return unbinds;
}

void TriangleCacheEntry::build(InstanceTriangle* bound, const Vector3* vertices) {
    detach();
    triangle = bound;
    bound->cacheEntry = this;
    shape.type = SHAPE_NONE;
    shape.sweptRadius = 0.0f;
    shape.friction = 0.6f;
    shape.restitution = 0.2f;
    const uint32_t* c = bound->corners;
    MeshTriangle faces[2] = {};
    faces[0].cornerCount = 3;
    faces[0].corners[0] = c[0];
    faces[0].corners[1] = c[1];
    faces[0].corners[2] = c[2];
    faces[0].normal = bound->normal;
    faces[1].cornerCount = 3;
    faces[1].corners[0] = c[0];
    faces[1].corners[1] = c[2];
    faces[1].corners[2] = c[1];
    faces[1].normal = {-bound->normal.x, -bound->normal.y, -bound->normal.z};
    // The corners lie below the instance's point count (the loader's rule),
    // so the highest corner bounds the vertices the build may touch.
    uint32_t count = c[0] > c[1] ? c[0] : c[1];
    count = (count > c[2] ? count : c[2]) + 1;
    shape.core.buildFromTriangles(static_cast<int>(count), vertices, 2, faces,
                                  PHYS_TRIANGLE_FEATURES);
}

void TriangleCacheEntry::unbind() {
    ++unbinds;
    detach();
}

void TriangleCacheEntry::detach() {
    if (triangle != nullptr) {
        triangle->cacheEntry = nullptr;
        triangle = nullptr;
    }
    // The pair entries go first: clearing their links alone would leave
    // them in their bodies' chains. Contacts only lose the link and are
    // removed at their next update.
    PairCache::removeTriangle(this);
    shape.core.clear();
    TrackedPtr::clearAll(*this);
}

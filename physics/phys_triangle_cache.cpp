// The world's triangle cache: the collision records of the static triangles
// tested lately, at most TRIANGLE_CACHE_SIZE of them.
#include "physics/PhysicsWorld.h"
#include "physics/TriangleCacheEntry.h"

#include <new>

TriangleCacheEntry* PhysicsWorld::allocTriangleCacheEntry() {
    if (triangleCacheCount < TRIANGLE_CACHE_SIZE) {
        TriangleCacheEntry* entry = new (std::nothrow) TriangleCacheEntry;
        if (entry == nullptr) {
            return nullptr;
        }
        triangleCache.append(entry);
        ++triangleCacheCount;
        return entry;
    }
    TriangleCacheEntry* chosen = nullptr;
    for (T_ListNode* node = triangleCache.first(); node != nullptr; node = node->next()) {
        TriangleCacheEntry* entry = static_cast<TriangleCacheEntry*>(node);
        if (entry->triangle == nullptr) {
            chosen = entry;
            break;
        }
        if (entry->lastUse < time && (chosen == nullptr || entry->lastUse < chosen->lastUse)) {
            chosen = entry;
        }
    }
    if (chosen == nullptr) {
        chosen = static_cast<TriangleCacheEntry*>(triangleCache.first());
    }
    // Whatever still holds the entry (contacts, pair entries) loses it here,
    // before its features are rebuilt for another triangle.
    chosen->unbind();
    return chosen;
}

void PhysicsWorld::releaseTriangleCache(TriangleCacheEntry* entry) {
    if (entry == nullptr) {
        return;
    }
    entry->unbind();
    if (entry->isLinked()) {
        entry->unlink();
        --triangleCacheCount;
    }
    delete entry;
}

// The world's triangle cache: the collision records of the static triangles
// tested lately, at most TRIANGLE_CACHE_SIZE of them.
#include "physics/PhysicsWorld.h"
#include "physics/TriangleCacheEntry.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// A full cache recycles its least recently used entries in order, often
// hundreds of times in one step when more triangles are in play than it
// holds. The order is taken once per simulation time, as long as the list
// stays as it was: the entries older than that time by last use (the first
// of equals in list order first), each with the last use it had. Within the
// time an entry's last use only moves up to that time, which takes it out
// of the running, so the first of the remaining ones whose last use still
// stands is the one a walk over the whole list would choose.
struct RecycleOrder {
    const PhysicsWorld* world = nullptr;
    float time = 0.0f;
    uint32_t changes = 0;
    std::vector<TriangleCacheEntry*> entries;
    std::vector<float> uses;
    size_t next = 0;
};

RecycleOrder order;
// Entries linked into or unlinked from any world's cache list so far.
uint32_t listChanges = 0;
// Entries handed out unbound and perhaps not bound since, and the unbind
// count after the last recycling: a full cache holds unbound entries only
// among those, or when an entry was unbound since; the recycling takes the
// first of them.
std::vector<TriangleCacheEntry*> handed;
uint32_t unbindsSeen = 0;

void take_order(const PhysicsWorld& world, const T_List& list) {
    order.world = &world;
    order.time = world.time;
    order.changes = listChanges;
    order.entries.clear();
    order.uses.clear();
    order.next = 0;
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<TriangleCacheEntry*>(node);
        if (entry->lastUse < world.time) {
            order.entries.push_back(entry);
        }
    }
    std::stable_sort(order.entries.begin(), order.entries.end(),
                     [](const TriangleCacheEntry* a, const TriangleCacheEntry* b) {
                         return a->lastUse < b->lastUse;
                     });
    for (const TriangleCacheEntry* entry : order.entries) {
        order.uses.push_back(entry->lastUse);
    }
}

void forget_handed(const TriangleCacheEntry* entry) {
    handed.erase(std::remove(handed.begin(), handed.end(), entry), handed.end());
}

} // namespace

TriangleCacheEntry* PhysicsWorld::allocTriangleCacheEntry() {
    if (triangleCacheCount < TRIANGLE_CACHE_SIZE) {
        TriangleCacheEntry* entry = new (std::nothrow) TriangleCacheEntry;
        if (entry == nullptr) {
            return nullptr;
        }
        triangleCache.append(entry);
        ++triangleCacheCount;
        ++listChanges;
        handed.push_back(entry);
        return entry;
    }
    handed.erase(std::remove_if(handed.begin(), handed.end(),
                                [](const TriangleCacheEntry* e) { return e->triangle != nullptr; }),
                 handed.end());
    TriangleCacheEntry* chosen = nullptr;
    if (!handed.empty() || unbindsSeen != TriangleCacheEntry::unbindCount()) {
        // The first unbound entry in list order.
        for (T_ListNode* node = triangleCache.first(); node != nullptr && chosen == nullptr;
             node = node->next()) {
            auto* entry = static_cast<TriangleCacheEntry*>(node);
            chosen = entry->triangle == nullptr ? entry : nullptr;
        }
    }
    if (chosen == nullptr) {
        if (order.world != this || order.time != time || order.changes != listChanges) {
            take_order(*this, triangleCache);
        }
        while (order.next < order.entries.size() &&
               order.entries[order.next]->lastUse != order.uses[order.next]) {
            if (order.entries[order.next]->lastUse < time) {
                // A last use set back by hand: the order no longer holds.
                take_order(*this, triangleCache);
                continue;
            }
            ++order.next;
        }
        if (order.next < order.entries.size()) {
            // It leaves the running once its new triangle's test sets its
            // last use; until then it stays the first choice.
            chosen = order.entries[order.next];
        }
    }
    if (chosen == nullptr) {
        chosen = static_cast<TriangleCacheEntry*>(triangleCache.first());
    }
    // Whatever still holds the entry (contacts, pair entries) loses it here,
    // before its features are rebuilt for another triangle.
    chosen->unbind();
    unbindsSeen = TriangleCacheEntry::unbindCount();
    handed.push_back(chosen);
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
        ++listChanges;
    }
    forget_handed(entry);
    delete entry;
}

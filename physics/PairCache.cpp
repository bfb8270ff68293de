/*
 * Stores and finds the remembered pairs by keeping each entry on three lists at once: the world's
 * list and one chain for each partner. Additions push the entry on the head of all three, and
 * lookups walk only one chain. Which link continues a chain is decided by comparing the walked
 * partner with bodyA, so the partner links have to stay set as long as the entry is in a chain.
 * Removal therefore unlinks first and releases the partners last. The counts of the partners and
 * the world must change together with the lists.
 */
#include "physics/PairCache.h"

#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/TriangleCacheEntry.h"

#include <new>

namespace {

// The chain link an entry has for partner's role in it. A partner that is
// not the entry's first partner is its second.
PairCacheEntry*& chain_link(PairCacheEntry& entry, const TrackedTarget* partner) {
    return entry.bodyA.target() == partner ? entry.chainA : entry.chainB;
}

// The entry's partner in the role other than partner's.
const TrackedTarget* other_partner(const PairCacheEntry& entry, const TrackedTarget* partner) {
    if (entry.bodyA.target() == partner) {
        // A body pair leaves triangle unset and a triangle pair leaves bodyB unset, so the one
        // that is set is the second partner.
        return entry.bodyB.target() != nullptr ? entry.bodyB.target() : entry.triangle.target();
    }
    return entry.bodyA.target();
}

// The head must come from partner's own chain: partner selects the link at each step, and a wrong
// one would lead the walk into another chain.
PairCacheEntry* find_in_chain(PairCacheEntry* head, const TrackedTarget* partner,
                              const TrackedTarget* other) {
    for (PairCacheEntry* e = head; e != nullptr; e = chain_link(*e, partner)) {
        if (other_partner(*e, partner) == other) {
            return e;
        }
    }
    return nullptr;
}

void unlink_from_chain(PairCacheEntry*& head, int& count, const TrackedTarget* partner,
                       PairCacheEntry* entry) {
    // Holds the address of the pointer that led to the current entry, so the chain head and a link
    // inside an entry are rewritten in the same way. In a chain X, Y, Z, removing Y writes Z into
    // X's link for this partner. An entry that is not found changes neither chain nor count.
    PairCacheEntry** link = &head;
    while (*link != nullptr) {
        PairCacheEntry* e = *link;
        if (e == entry) {
            *link = chain_link(*e, partner);
            --count;
            return;
        }
        link = &chain_link(*e, partner);
    }
}

// A cleared entry at the head of the world's list, or null when the cache
// is full or memory runs out.
PairCacheEntry* new_entry() {
    PhysicsWorld& world = *phys_world;
    // With 255 entries one more is made and the count becomes 256; after that callers get null
    // until remove lowers the count.
    if (world.pairCacheCount >= PairCache::PAIR_CACHE_LIMIT) {
        return nullptr;
    }
    PairCacheEntry* entry = new (std::nothrow) PairCacheEntry;
    if (entry == nullptr) {
        return nullptr;
    }
    // The new entry's previous stays null, which marks it as the head.
    entry->next = world.pairCacheList;
    if (world.pairCacheList != nullptr) {
        world.pairCacheList->previous = entry;
    }
    world.pairCacheList = entry;
    ++world.pairCacheCount;
    return entry;
}

} // namespace

PairCacheEntry* PairCache::find(RigidBody* p, RigidBody* q) {
    if (p == nullptr || q == nullptr) {
        return nullptr;
    }
    // Either chain gives the answer, since add puts the entry in both. With counts of 2 and 9 the
    // walk takes at most 2 steps; equal counts walk q's chain.
    if (p->pairCount < q->pairCount) {
        return find_in_chain(p->pairChain, p, q);
    }
    return find_in_chain(q->pairChain, q, p);
}

PairCacheEntry* PairCache::findTriangle(RigidBody* body, TriangleCacheEntry* triangle) {
    if (body == nullptr || triangle == nullptr) {
        return nullptr;
    }
    if (body->pairCount < triangle->pairCount) {
        return find_in_chain(body->pairChain, body, triangle);
    }
    return find_in_chain(triangle->pairChain, triangle, body);
}

PairCacheEntry* PairCache::add(RigidBody* p, RigidBody* q) {
    if (p == nullptr || q == nullptr) {
        return nullptr;
    }
    // Nothing of p or q has changed yet, so a failure here leaves their chains and counts as they
    // were. An entry the pair already has is not looked for; that is up to the caller.
    PairCacheEntry* entry = new_entry();
    if (entry == nullptr) {
        return nullptr;
    }
    entry->bodyA.moveTo(p);
    entry->bodyB.moveTo(q);
    // The links must match the roles given above: p is bodyA and continues through chainA, q is
    // bodyB and continues through chainB.
    entry->chainA = p->pairChain;
    p->pairChain = entry;
    ++p->pairCount;
    entry->chainB = q->pairChain;
    q->pairChain = entry;
    ++q->pairCount;
    return entry;
}

PairCacheEntry* PairCache::addTriangle(RigidBody* body, TriangleCacheEntry* triangle) {
    if (body == nullptr || triangle == nullptr) {
        return nullptr;
    }
    PairCacheEntry* entry = new_entry();
    if (entry == nullptr) {
        return nullptr;
    }
    entry->bodyA.moveTo(body);
    entry->triangle.moveTo(triangle);
    entry->chainA = body->pairChain;
    body->pairChain = entry;
    ++body->pairCount;
    // The triangle has the second role, so its chain runs through chainB even though bodyB stays
    // unset.
    entry->chainB = triangle->pairChain;
    triangle->pairChain = entry;
    ++triangle->pairCount;
    return entry;
}

void PairCache::remove(PairCacheEntry* entry) {
    if (entry == nullptr) {
        return;
    }
    PhysicsWorld& world = *phys_world;
    if (entry->previous != nullptr) {
        entry->previous->next = entry->next;
    } else if (world.pairCacheList == entry) {
        world.pairCacheList = entry->next;
    }
    if (entry->next != nullptr) {
        entry->next->previous = entry->previous;
    }
    // The unlinking has to come before the releases below. With bodyA already released, chain_link
    // would take chainB for the first partner and join its chain to the other partner's. A link
    // that yields no partner is skipped.
    if (RigidBody* a = entry->bodyA.get<RigidBody>()) {
        unlink_from_chain(a->pairChain, a->pairCount, a, entry);
    }
    if (RigidBody* b = entry->bodyB.get<RigidBody>()) {
        unlink_from_chain(b->pairChain, b->pairCount, b, entry);
    }
    if (TriangleCacheEntry* t = entry->triangle.get<TriangleCacheEntry>()) {
        unlink_from_chain(t->pairChain, t->pairCount, t, entry);
    }
    --world.pairCacheCount;
    entry->bodyA.release();
    entry->bodyB.release();
    entry->triangle.release();
    delete entry;
}

void PairCache::removeBody(RigidBody* body) {
    if (body == nullptr) {
        return;
    }
    while (PairCacheEntry* head = body->pairChain) {
        remove(head);
        if (body->pairChain == head) {
            // The entry no longer named the body: unlink it by hand so the
            // loop ends.
            body->pairChain = chain_link(*head, body);
            --body->pairCount;
        }
    }
}

void PairCache::removeTriangle(TriangleCacheEntry* triangle) {
    if (triangle == nullptr) {
        return;
    }
    while (PairCacheEntry* head = triangle->pairChain) {
        remove(head);
        if (triangle->pairChain == head) {
            triangle->pairChain = chain_link(*head, triangle);
            --triangle->pairCount;
        }
    }
}

void PairCache::readFeatures(const PairCacheEntry& entry, const RigidBody* body, PolyFeature*& mine,
                             PolyFeature*& other) {
    if (entry.bodyA.target() == body) {
        mine = entry.featureA;
        other = entry.featureB;
    } else {
        // A body that is not the first partner is taken for the second without a check, so the
        // caller must pass one of the entry's own.
        mine = entry.featureB;
        other = entry.featureA;
    }
}

// Mirrors readFeatures, so a body reads back what it wrote: for an entry made by add(p, q), q's
// own feature goes to featureB and is read from there.
void PairCache::writeFeatures(PairCacheEntry& entry, const RigidBody* body, PolyFeature* mine,
                              PolyFeature* other) {
    if (entry.bodyA.target() == body) {
        entry.featureA = mine;
        entry.featureB = other;
    } else {
        entry.featureB = mine;
        entry.featureA = other;
    }
}

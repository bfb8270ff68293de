#pragma once

#include "platform/TrackedPtr.h"

class RigidBody;
class TriangleCacheEntry;
struct PolyFeature;

// Bits of PairCacheEntry::flags.
enum PairCacheFlag : unsigned {
    // The cores overlapped deeply (phys_deep_depth) when the pair was last
    // tested: no contacts while the flag stands. A pair loses it at the
    // first test that finds the cores apart again, or with its entry.
    PAIR_DEEP = 0x1,
};

// The remembered closest features of one pair of collision partners that are
// near each other, so that the next query starts from them. The first partner
// is always a body; the second is a body or a triangle cache entry. An entry
// sits in the world's list of all entries and in one chain per partner, where
// it is followed through the chain link of the partner's role (chainA for the
// first partner, chainB for the second). The features belong to the partners'
// cores; the entry never owns them. Made and freed only by PairCache.
struct PairCacheEntry {
    TrackedPtr bodyA;
    TrackedPtr bodyB;
    TrackedPtr triangle;
    // In the entry's own partner order.
    PolyFeature* featureA = nullptr;
    PolyFeature* featureB = nullptr;
    PairCacheEntry* previous = nullptr;
    PairCacheEntry* next = nullptr;
    PairCacheEntry* chainA = nullptr;
    PairCacheEntry* chainB = nullptr;
    unsigned flags = 0;
};

// The pair cache of phys_world: at most PAIR_CACHE_LIMIT entries, no eviction.
// When it is full a pair is simply not cached; the contact tests work without
// it. Single-threaded: only the physics step and body destruction touch it.
class PairCache {
public:
    static constexpr int PAIR_CACHE_LIMIT = 256;

    // The entry of the two bodies in either order, found by walking the
    // shorter of the two chains; null when there is none.
    static PairCacheEntry* find(RigidBody* p, RigidBody* q);
    // A new entry with p as first and q as second partner, cleared, at the
    // head of the world's list and of both chains. Null when the world holds
    // PAIR_CACHE_LIMIT entries or memory runs out.
    static PairCacheEntry* add(RigidBody* p, RigidBody* q);
    // Unlinks the entry from the world's list and both chains and frees it.
    static void remove(PairCacheEntry* entry);
    // Removes every entry of the body's chain; for the body's destruction,
    // before its links are cleared.
    static void removeBody(RigidBody* body);

    // The same for a body and a triangle cache entry, the body always the
    // first partner.
    static PairCacheEntry* findTriangle(RigidBody* body, TriangleCacheEntry* triangle);
    static PairCacheEntry* addTriangle(RigidBody* body, TriangleCacheEntry* triangle);
    // Removes every entry of the triangle entry's chain; for its recycling
    // and release, before its links are cleared.
    static void removeTriangle(TriangleCacheEntry* triangle);

    // The entry's features in the order (body's, the other partner's): swapped
    // when body is the entry's second partner.
    static void readFeatures(const PairCacheEntry& entry, const RigidBody* body, PolyFeature*& mine,
                             PolyFeature*& other);
    static void writeFeatures(PairCacheEntry& entry, const RigidBody* body, PolyFeature* mine,
                              PolyFeature* other);
};

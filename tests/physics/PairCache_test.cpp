/*
 * Tests the cache that remembers pairs of bodies and the contact features last used for them. An
 * entry sits in three lists at once: the world's list and the chain of each of its two bodies,
 * newest first. Lookups accept the bodies in either order, and removal has to keep all three lists
 * and their counts in step, which the two helpers verify by walking them.
 */
#include "physics/PairCache.h"

#include "tests/physics/contact_harness.h"

namespace {

using PairCacheTest = PhysicsTest;

// Every entry in the world's list, checked for its back links.
std::vector<PairCacheEntry*> world_entries() {
    std::vector<PairCacheEntry*> out;
    PairCacheEntry* previous = nullptr;
    for (PairCacheEntry* e = phys_world->pairCacheList; e != nullptr; e = e->next) {
        EXPECT_EQ(e->previous, previous);
        out.push_back(e);
        previous = e;
    }
    return out;
}

// The body's chain, walked by the link of its role in each entry.
std::vector<PairCacheEntry*> chain_of(RigidBody* body) {
    std::vector<PairCacheEntry*> out;
    for (PairCacheEntry* e = body->pairChain; e != nullptr;
         e = e->bodyA.target() == body ? e->chainA : e->chainB) {
        out.push_back(e);
    }
    // The stored count has to match the entries reached, so each call checks both.
    EXPECT_EQ(int(out.size()), body->pairCount);
    return out;
}

TEST_F(PairCacheTest, APairIsFoundInEitherOrderWithItsFeaturesTurned) {
    RigidBody* p = body_at(sphere_definition(1.0f));
    RigidBody* q = body_at(sphere_definition(1.0f));
    RigidBody* r = body_at(sphere_definition(1.0f));
    PairCacheEntry* pq = PairCache::add(p, q);
    PairCacheEntry* rp = PairCache::add(r, p);
    ASSERT_NE(pq, nullptr);
    EXPECT_EQ(PairCache::find(q, p), pq);
    EXPECT_EQ(PairCache::find(p, q), pq);
    EXPECT_EQ(PairCache::find(p, r), rp);
    EXPECT_EQ(PairCache::find(q, r), nullptr);
    // In one entry p is body B and in the other body A, so the walk has to change links midway.
    EXPECT_EQ(chain_of(p), (std::vector<PairCacheEntry*>{rp, pq}));

    PolyFeature fp = {};
    PolyFeature fq = {};
    // Features are passed as the caller's own and then its partner's. Since q is body B of this
    // entry, the first argument lands in featureB.
    PairCache::writeFeatures(*pq, q, &fq, &fp); // written by q, the second partner
    EXPECT_EQ(pq->featureA, &fp);
    EXPECT_EQ(pq->featureB, &fq);
    PolyFeature* mine = nullptr;
    PolyFeature* other = nullptr;
    PairCache::readFeatures(*pq, q, mine, other);
    EXPECT_EQ(mine, &fq);
    EXPECT_EQ(other, &fp);
    // Drops both entries of p; q and r each lose their one entry with them.
    PairCache::removeBody(p);
    EXPECT_EQ(phys_world->pairCacheCount, 0);
}

TEST_F(PairCacheTest, TheCacheHoldsAtMost256Pairs) {
    RigidBody* hub = body_at(sphere_definition(1.0f));
    std::vector<RigidBody*> others;
    // One partner more than the limit, so that the last add has something to be refused for.
    for (int i = 0; i < 257; ++i) {
        others.push_back(body_at(sphere_definition(1.0f)));
    }
    for (int i = 0; i < 256; ++i) {
        ASSERT_NE(PairCache::add(hub, others[i]), nullptr) << i;
    }
    // A full cache returns null and leaves the count at 256 rather than evicting an older pair.
    EXPECT_EQ(PairCache::add(others[256], hub), nullptr);
    EXPECT_EQ(phys_world->pairCacheCount, 256);
    // The walk takes the short chain: each of the others has one entry.
    EXPECT_EQ(PairCache::find(others[17], hub)->bodyB.target(), others[17]);
    // The hub is in all 256 entries, so destroying it must empty the cache and every partner's
    // chain.
    phys_world->destroyBody(hub);
    EXPECT_EQ(phys_world->pairCacheCount, 0);
    EXPECT_EQ(phys_world->pairCacheList, nullptr);
    for (RigidBody* o : others) {
        EXPECT_EQ(o->pairCount, 0);
        EXPECT_EQ(o->pairChain, nullptr);
    }
}

TEST_F(PairCacheTest, DestroyingABodyTakesItsEntriesOutOfItsPartnersChains) {
    RigidBody* a = body_at(sphere_definition(1.0f));
    RigidBody* b = body_at(sphere_definition(1.0f));
    RigidBody* c = body_at(sphere_definition(1.0f));
    RigidBody* d = body_at(sphere_definition(1.0f));
    PairCacheEntry* ab = PairCache::add(a, b);
    PairCacheEntry* cb = PairCache::add(c, b);
    PairCacheEntry* bd = PairCache::add(b, d);
    PairCacheEntry* cd = PairCache::add(c, d);
    // Here b is body B in two entries and body A in the newest, so both kinds of link are undone.
    EXPECT_EQ(chain_of(b), (std::vector<PairCacheEntry*>{bd, cb, ab}));
    phys_world->destroyBody(b);
    // Only the pair without b survives, and it must now have no previous entry.
    EXPECT_EQ(world_entries(), (std::vector<PairCacheEntry*>{cd}));
    EXPECT_EQ(chain_of(a), (std::vector<PairCacheEntry*>{}));
    EXPECT_EQ(chain_of(c), (std::vector<PairCacheEntry*>{cd}));
    EXPECT_EQ(chain_of(d), (std::vector<PairCacheEntry*>{cd}));
    PairCache::remove(cd);
    EXPECT_EQ(phys_world->pairCacheCount, 0);
}

} // namespace

#include "physics/PhysicsWorld.h"
#include "physics/TriangleCacheEntry.h"
#include "resources/GameInstanceData.h"
#include "tests/physics/physics_scene.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A strip of 300 distinct triangles over one point table.
struct Strip {
    std::vector<Vector3> points;
    std::vector<InstanceTriangle> triangles;
    Strip() {
        for (int i = 0; i < 302; ++i) {
            points.push_back({float(i), 0.0f, float(i % 2)});
        }
        for (uint32_t i = 0; i < 300; ++i) {
            triangles.push_back({i, {i, i + 1, i + 2}, {0, 1, 0}, nullptr});
        }
    }
    // What the collision code does when it tests triangle i at the world's time.
    TriangleCacheEntry* use(uint32_t i) {
        InstanceTriangle& t = triangles[i];
        auto* entry = static_cast<TriangleCacheEntry*>(t.cacheEntry);
        if (entry == nullptr) {
            entry = phys_world->allocTriangleCacheEntry();
            entry->build(&t, points.data());
        }
        entry->lastUse = phys_world->time;
        return entry;
    }
};

class TriangleCache : public testing::Test {
protected:
    void SetUp() override { phys_world->init(); }
    void TearDown() override {
        phys_world->clear();
        EXPECT_EQ(phys_world->triangleCacheCount, 0);
    }
    Strip strip;
};

TEST_F(TriangleCache, TheCacheGrowsTo256ThenRecyclesTheLeastRecentlyUsed) {
    for (uint32_t i = 0; i < 256; ++i) {
        phys_world->time = float(i % 4); // entries 0, 4, 8, ... are the oldest
        strip.use(i);
    }
    EXPECT_EQ(phys_world->triangleCacheCount, 256);
    phys_world->time = 10.0f;
    strip.use(5)->lastUse = 10.0f;
    TriangleCacheEntry* first = static_cast<TriangleCacheEntry*>(strip.triangles[0].cacheEntry);
    TriangleCacheEntry* fourth = static_cast<TriangleCacheEntry*>(strip.triangles[4].cacheEntry);
    TrackedPtr contact;
    contact.moveTo(first);

    // The 257th triangle takes the oldest, the first of equals.
    EXPECT_EQ(strip.use(256), first);
    EXPECT_EQ(phys_world->triangleCacheCount, 256);
    EXPECT_EQ(strip.triangles[0].cacheEntry, nullptr);
    EXPECT_EQ(contact.target(), nullptr); // a contact holding it lets go
    EXPECT_EQ(strip.use(257), fourth);
}

TEST_F(TriangleCache, AnUnboundEntryIsTakenFirstAndTheFirstWhenNoneIsOlder) {
    phys_world->time = 3.0f;
    for (uint32_t i = 0; i < 256; ++i) {
        strip.use(i);
    }
    auto* head = static_cast<TriangleCacheEntry*>(phys_world->triangleCache.first());
    // Every entry was used now: the first one is taken.
    EXPECT_EQ(strip.use(256), head);

    auto* middle = static_cast<TriangleCacheEntry*>(strip.triangles[100].cacheEntry);
    middle->unbind();
    EXPECT_EQ(strip.use(257), middle);
}

// The entry the recycling rule names, by a walk over the whole list.
TriangleCacheEntry* by_the_rule() {
    TriangleCacheEntry* chosen = nullptr;
    for (T_ListNode* node = phys_world->triangleCache.first(); node != nullptr;
         node = node->next()) {
        auto* entry = static_cast<TriangleCacheEntry*>(node);
        if (entry->triangle == nullptr) {
            return entry;
        }
        if (entry->lastUse < phys_world->time &&
            (chosen == nullptr || entry->lastUse < chosen->lastUse)) {
            chosen = entry;
        }
    }
    return chosen != nullptr ? chosen
                             : static_cast<TriangleCacheEntry*>(phys_world->triangleCache.first());
}

TEST_F(TriangleCache, ManyRecyclesInOneStepFollowTheRuleEntryByEntry) {
    // More triangles in play than the cache holds, step after step, with an
    // entry unbound and one released now and then: every recycling takes the
    // entry a walk over the list would.
    unsigned h = 12345u;
    for (int step = 0; step < 24; ++step) {
        phys_world->time = 0.5f * float(step / 2); // two rounds of tests per time
        for (int k = 0; k < 200; ++k) {
            // Half the tests sweep the strip in order, which misses the
            // cache every time, half pick any triangle.
            h = h * 1103515245u + 12345u;
            uint32_t i = k % 2 == 0 ? uint32_t(step * 100 + k / 2) % 300u : (h >> 8) % 300u;
            if (strip.triangles[i].cacheEntry == nullptr &&
                phys_world->triangleCacheCount == PhysicsWorld::TRIANGLE_CACHE_SIZE) {
                TriangleCacheEntry* expected = by_the_rule();
                ASSERT_EQ(strip.use(i), expected) << "step " << step << ", test " << k;
            } else {
                strip.use(i);
            }
            if (k == 60 && step % 5 == 1) {
                auto* entry = static_cast<TriangleCacheEntry*>(strip.triangles[i].cacheEntry);
                entry->unbind();
            }
            if (k == 90 && step % 7 == 2) {
                phys_world->releaseTriangleCache(
                    static_cast<TriangleCacheEntry*>(strip.triangles[i].cacheEntry));
            }
        }
    }
}

TEST_F(TriangleCache, ReleasingAnEntryFreesItAndItsHolders) {
    TriangleCacheEntry* entry = strip.use(3);
    TrackedPtr contact;
    contact.moveTo(entry);
    phys_world->releaseTriangleCache(entry);
    EXPECT_EQ(phys_world->triangleCacheCount, 0);
    EXPECT_EQ(phys_world->triangleCache.first(), nullptr);
    EXPECT_EQ(strip.triangles[3].cacheEntry, nullptr);
    EXPECT_EQ(contact.target(), nullptr);
    phys_world->releaseTriangleCache(nullptr);
}

using TriangleCacheScene = PhysicsScene;

TEST_F(TriangleCacheScene, AnUnloadingGameInstanceGivesItsEntriesBack) {
    GameInstanceResource* ground = floor(root);
    for (uint32_t i = 0; i < ground->data.triangleCount; ++i) {
        phys_world->allocTriangleCacheEntry()->build(&ground->data.triangles[i],
                                                     ground->data.points);
    }
    ASSERT_EQ(phys_world->triangleCacheCount, 2);
    ground->data.release();
    EXPECT_EQ(phys_world->triangleCacheCount, 0);
}

} // namespace

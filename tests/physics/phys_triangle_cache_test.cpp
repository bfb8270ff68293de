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

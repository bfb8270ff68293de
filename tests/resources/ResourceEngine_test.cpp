/*
 * Covers the engine's lifetime: init creates the root record, deinit and releaseAll remove the
 * records, and a later init starts again. The renderer's cache entries are replaced by functions
 * that count their calls, showing that init asks for the cache and deinit gives it back. The plain
 * TEST cases have no fixture, so they pair init with deinit themselves.
 */
#include "resources/ResourceEngine.h"

#include "resources/Resource.h"
#include "resources/ResourceServices.h"
#include "resources/ResourceStatistics.h"
#include "tests/resources/ResourceTestEngine.h"
#include "tests/support/LogCapture.h"

namespace {

// Nothing resets these counters, so the expected 1 relies on no other init running while the hooks
// are installed.
int created_caches = 0;
int freed_caches = 0;
int cache_buckets = 0;
int cache_chunk = 0;
// A made-up address that is only compared, never followed.
HashTable* const kCache = reinterpret_cast<HashTable*>(0x1000);

HashTable* create_cache(int buckets, int entriesPerChunk) {
    ++created_caches;
    cache_buckets = buckets;
    cache_chunk = entriesPerChunk;
    return kCache;
}

void free_cache(HashTable* cache) {
    EXPECT_EQ(cache, kCache);
    ++freed_caches;
}

TEST(ResourceEngine, InitMakesTheRootRecordAndTheLogTellsTheLifecycle) {
    LogCapture engineLog("ResourceEngine");
    // The statistics are global, so the test compares with the count at its start rather than with
    // 0.
    int live = res_statistics.liveRecords;
    res_engine.init();
    EXPECT_EQ(engineLog.take(), "Engine initialized...\n");

    Resource* root = res_engine.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, UC_INVALID);
    EXPECT_EQ(root->id, 0u);
    EXPECT_STREQ(root->alias, "nulltype");
    EXPECT_TRUE(root->isLoaded());
    EXPECT_EQ(root->detail, 1.0f);
    EXPECT_EQ(root->parentRecord(), nullptr);
    EXPECT_EQ(res_engine.firstInList(UC_INVALID, RES_LIST_LOADED), root);
    EXPECT_EQ(res_statistics.liveRecords, live + 1);
    EXPECT_EQ(res_engine.packageCount(), 0);
    EXPECT_EQ(res_engine.dynamicPackage()->engineIndex, RES_NO_PACKAGE);
    EXPECT_STREQ(res_engine.dynamicPackage()->fileName, "");
    // Id 0 means no record, even though the root carries it.
    EXPECT_EQ(res_engine.getById(0, 0), nullptr);

    res_engine.deinit();
    // Only the new lines appear, because the take above emptied the capture.
    EXPECT_EQ(engineLog.take(), "Engine exiting...\nEngine deinit...\n");
    EXPECT_EQ(res_engine.root(), nullptr);
    EXPECT_EQ(res_statistics.liveRecords, live);
}

TEST(ResourceEngine, TheAnimationBindingCacheComesFromTheRendererEntries) {
    res_engine.init(); // empty entries: no cache, nothing to free
    EXPECT_EQ(res_engine.animationBindingCache(), nullptr);
    res_engine.deinit();

    res_services.createAnimationBindingCache = create_cache;
    res_services.freeAnimationBindingCache = free_cache;
    res_engine.init();
    EXPECT_EQ(res_engine.animationBindingCache(), kCache);
    EXPECT_EQ(cache_buckets, 100);
    EXPECT_EQ(cache_chunk, 100);
    res_engine.deinit();
    EXPECT_EQ(created_caches, 1);
    EXPECT_EQ(freed_caches, 1);
    EXPECT_EQ(res_engine.animationBindingCache(), nullptr);
    // The entries are global; left in place, these hooks would be called by the next test's init.
    res_services = ResourceServices();
}

TEST_F(ResourceTest, ReleaseAllDeletesEveryRecordAndInitStartsAgain) {
    make(UC_TGAME, 0x00010001);
    // The inner make runs first and becomes the mesh's parent, so releaseAll also has to reach a
    // record below the top level.
    make(UC_MESH, 0x00010002, make(UC_TGAME, 0x00010003));
    res_engine.releaseAll();
    EXPECT_EQ(res_engine.root(), nullptr);
    EXPECT_EQ(probe_counts.destroyed, 4 - 1); // the root record is no probe
    EXPECT_EQ(res_engine.find(0x00010001, 0), nullptr);
    // Without a root record nothing can be created.
    EXPECT_EQ(make(UC_TGAME, 0x00010004), nullptr);
    res_engine.init();
    EXPECT_NE(res_engine.root(), nullptr);
    EXPECT_NE(make(UC_TGAME, 0x00010004), nullptr);
}

} // namespace

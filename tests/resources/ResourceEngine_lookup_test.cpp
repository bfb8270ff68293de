#include "resources/ResourceEngine.h"

#include "resources/Resource.h"
#include "tests/resources/ResourceTestEngine.h"

namespace {

using LookupTest = ResourceTest;

TEST_F(LookupTest, TheTreeIsSearchedDepthFirstAndTheFilterLimitsTheTopLevel) {
    struct Row {
        uint32_t id;
        uint32_t filter;
        bool found;
    };
    static const Row rows[] = {
        {0x00010003, 0, true},
        {0x00010003, UC_TGAME, true}, // below a top-level TGAME: searched without filter
        {0x00010003, UC_TEXTURE, false},
        {0x00010004, UC_MESH, false}, // a top-level TEXTURE under the MESH filter
        {0x00010004, UC_TEXTURE, true},
        {0x00010005, UC_MESH, true},
        {0x00010002, UC_IGAME, false},
        {0x00010006, 0, true}, // the last of a deep chain
    };
    for (const Row& row : rows) {
        // A fresh engine per row keeps the cache out of the picture.
        res_engine.deinit();
        res_engine.init();
        Resource* type = make(UC_TGAME, 0x00010001);
        Resource* instance = make(UC_IGAME, 0x00010002, type);
        make(UC_TEXTURE, 0x00010003, instance);
        make(UC_TEXTURE, 0x00010004);
        make(UC_MESH, 0x00010005);
        make(UC_IRENDER, 0x00010006, make(UC_IRENDER, 0x00010007, instance));
        Resource* found = res_engine.find(row.id, row.filter);
        ASSERT_EQ(found != nullptr, row.found) << std::hex << row.id << " filter " << row.filter;
        if (found != nullptr) {
            EXPECT_EQ(found->id, row.id);
        }
    }
}

TEST_F(LookupTest, AFoundRecordComesBackFromTheCacheWhateverTheFilter) {
    Resource* texture = make(UC_TEXTURE, 0x00010004);
    ASSERT_EQ(res_engine.find(0x00010004, UC_MESH), nullptr);
    ASSERT_EQ(res_engine.find(0x00010004, 0), texture);
    EXPECT_EQ(res_engine.find(0x00010004, UC_MESH), texture);
    EXPECT_EQ(res_engine.lookupCache().activeAt(0), texture);
}

TEST_F(LookupTest, EveryMissIsRecorded) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(res_engine.find(0x00050005, 0), nullptr);
    }
    EXPECT_EQ(res_engine.notFoundCount(), 3);
    EXPECT_EQ(res_engine.notFoundAt(2), 0x00050005u);
}

TEST_F(LookupTest, ADeadCacheNodeIsRecycledAtTheNextLookup) {
    Resource* doomed = make(UC_MESH, 0x00010001);
    Resource* kept = make(UC_MESH, 0x00010002);
    res_engine.find(0x00010002, 0);
    res_engine.find(0x00010001, 0);
    ASSERT_EQ(res_engine.lookupCache().activeCount(), 2);
    delete doomed;
    EXPECT_EQ(res_engine.lookupCache().activeCount(), 2); // dead, still in place
    EXPECT_EQ(res_engine.find(0x00010002, 0), kept);
    EXPECT_EQ(res_engine.lookupCache().activeCount(), 1);
    EXPECT_EQ(res_engine.lookupCache().activeAt(0), kept);
}

TEST_F(LookupTest, AFullCacheEvictsTheLeastRecentlyUsedRecord) {
    constexpr int kNodes = ResourceLookupCache::kNodes;
    Resource* records[kNodes + 1];
    for (int i = 0; i <= kNodes; ++i) {
        records[i] = make(UC_MESH, 0x00010001 + i);
    }
    for (int i = 0; i < kNodes; ++i) {
        ASSERT_EQ(res_engine.find(0x00010001 + i, 0), records[i]);
    }
    // Using the oldest makes the second oldest the least recently used.
    res_engine.find(0x00010001, 0);
    EXPECT_EQ(res_engine.find(0x00010001 + kNodes, 0), records[kNodes]);
    EXPECT_EQ(res_engine.lookupCache().activeCount(), kNodes);
    EXPECT_EQ(res_engine.lookupCache().activeAt(0), records[kNodes]);
    EXPECT_EQ(res_engine.lookupCache().activeAt(1), records[0]);
    EXPECT_EQ(res_engine.lookupCache().activeAt(kNodes - 1), records[2]);
    // The evicted one is found again in the tree, not the cache: a filter that
    // excludes it now applies.
    EXPECT_EQ(res_engine.find(0x00010002, UC_TEXTURE), nullptr);
    EXPECT_EQ(res_engine.find(0x00010003, UC_TEXTURE), records[2]);
}

} // namespace

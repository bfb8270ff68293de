#include "platform/CullTester.h"

#include "platform/sys_cull.h"
#include "tests/fixtures/cull_batch.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// What the recording test functions saw: (test index, batch) per call.
std::vector<std::pair<int, CullBatch*>> calls;
int nested_result = 0;
CullBatch* nested_batch = nullptr;

void record(int test, CullBatch& batch) {
    calls.emplace_back(test, &batch);
}

// Starts a second run of the shared tester from inside a run.
void reenter(int test, CullBatch& batch) {
    record(test, batch);
    nested_result = sys_cull_tester.run(*nested_batch);
}

} // namespace

TEST(CullTester, RunsTheTestsInSlotOrder) {
    calls.clear();
    CullBatch batch = empty_batch();
    batch.entryCount = 1;
    batch.testCount = 2;
    batch.tests[0] = record;
    batch.tests[1] = record;
    EXPECT_EQ(sys_cull_tester.run(batch), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, 0);
    EXPECT_EQ(calls[1].first, 1);
    EXPECT_EQ(calls[0].second, &batch);
    EXPECT_FALSE(sys_cull_tester.busy.load());
}

TEST(CullTester, ABatchWithoutEntriesRunsNoTest) {
    calls.clear();
    CullBatch batch = empty_batch();
    batch.testCount = 2;
    batch.tests[0] = record;
    batch.tests[1] = record;
    EXPECT_EQ(sys_cull_tester.run(batch), 0);
    EXPECT_TRUE(calls.empty());
    // Empty cells run nothing either.
    batch.entryCount = 1;
    batch.tests[0] = nullptr;
    EXPECT_EQ(sys_cull_tester.run(batch), 0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST(CullTester, ARunWhileBusyReturnsAtOnce) {
    calls.clear();
    CullBatch inner = empty_batch();
    inner.entryCount = 1;
    inner.testCount = 1;
    inner.tests[0] = record;
    nested_batch = &inner;
    nested_result = 0;

    CullBatch outer = empty_batch();
    outer.entryCount = 1;
    outer.testCount = 1;
    outer.tests[0] = reenter;
    EXPECT_EQ(sys_cull_tester.run(outer), 0);
    EXPECT_EQ(nested_result, -1);
    ASSERT_EQ(calls.size(), 1u); // the inner batch's test never ran
    EXPECT_EQ(calls[0].second, &outer);

    // Once idle again, the inner batch runs.
    EXPECT_EQ(sys_cull_tester.run(inner), 0);
    EXPECT_EQ(calls.size(), 2u);
}

// A coarse test decides what it can; the second test only sees the entries
// the first left undecided.
TEST(CullTester, ASecondTestRefinesWhatTheFirstLeftOpen) {
    enum { UNTESTED = 1, GONE = 2, VISIBLE = 3, UNSURE = 4, CLIPPED = 5, WHOLE = 6 };
    CullVolume sphere = sphere_volume({0, 0, 0}, 3);
    CullVolume cube = cube_volume(1);
    CullBatch batch = empty_batch();
    batch.entries[0] = entry_of(SampledVolume::sphere({10, 0, 0}, 1), UNTESTED);
    batch.entries[1] = entry_of(SampledVolume::sphere({0, 0, 0}, 0.5f), UNTESTED);
    batch.entries[2] = entry_of(SampledVolume::sphere({1, 0, 0}, 0.5f), UNTESTED);
    batch.entries[3] = entry_of(SampledVolume::sphere({0, 0, 0}, 0.5f), 99);
    batch.entryCount = 4;
    ASSERT_EQ(batch.addTest(sphere, CULL_OVERLAP, UNTESTED, GONE, VISIBLE, UNSURE), 0);
    ASSERT_EQ(batch.addTest(cube, CULL_CONTAIN, UNSURE, GONE, WHOLE, CLIPPED), 1);
    EXPECT_EQ(sys_cull_tester.run(batch), 0);
    EXPECT_EQ(batch.entries[0].code, GONE);
    EXPECT_EQ(batch.entries[1].code, WHOLE);
    EXPECT_EQ(batch.entries[2].code, CLIPPED);
    EXPECT_EQ(batch.entries[3].code, 99); // not the match code: kept
}

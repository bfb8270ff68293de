/*
 * Tests how a record is acquired: by itself, by its nearest usable ancestor, or as a data pointer.
 * Records come from packaged(), and seen_loads shows which loads really took place. Time is
 * world_frame_counter, which stamps the last use and which the progressive test advances before it
 * asks for another detail.
 */
#include "resources/ResourceRef.h"
#include "tests/resources/ResourceLoadTest.h"

namespace {

using AcquireTest = ResourceLoadTest;

TEST_F(AcquireTest, SelfAndExactAnswerZeroOrNotLoaded) {
    typedef int (Resource::*Acquirer)(Resource**, uint32_t, float, float, float);
    static const Acquirer kForms[] = {&Resource::acquireSelf, &Resource::acquireExact};
    uint32_t n = 1;
    for (Acquirer form : kForms) {
        // A fresh record for each form, since the second call below loads it and the not-loaded
        // answer could not be seen again.
        Resource* record = packaged(UC_MESH, n++, 0, 10);
        // Starts non-null so that the check for null proves the failing call clears it.
        Resource* out = record;
        EXPECT_EQ((record->*form)(&out, ACQ_NOLOAD, 1.0f, 0.0f, 0.0f),
                  static_cast<int>(0x80000001u));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ((record->*form)(&out, 0, 1.0f, 0.0f, 0.0f), 0);
        EXPECT_EQ(out, record);
        EXPECT_EQ(record->lastUsed, world_frame_counter);
    }
}

TEST_F(AcquireTest, NoLoadNeitherLoadsNorMarksUsed) {
    Resource* record = packaged(UC_MESH, 1, 0, 10);
    record->setLoaded(1);
    // A marker that would be replaced by the current frame if this call counted as a use.
    record->lastUsed = 3;
    EXPECT_NE(record->acquireData(ACQ_NOLOAD, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(record->lastUsed, 3u);
    EXPECT_TRUE(seen_loads.empty());
}

TEST_F(AcquireTest, NearestTakesTheClosestAncestorLoadedAboveZero) {
    Resource* top = packaged(UC_MESH, 1, 0, 10);
    Resource* middle = packaged(UC_MESH, 2, 0, 10, top);
    Resource* leaf = packaged(UC_MESH, 3, 0, 10, middle);
    top->setLoaded(1);
    top->detail = 1.0f;
    middle->setLoaded(1); // at detail 0: passed over
    Resource* out = nullptr;
    EXPECT_EQ(leaf->acquireNearest(&out, ACQ_NOLOAD, 1.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(out, top);
    // Same walk, but the answer is the data pointer instead of a status.
    EXPECT_EQ(leaf->acquire(&out, ACQ_NOLOAD, 1.0f, 0.0f, 0.0f), top->getData(1.0f));
    EXPECT_EQ(out, top);

    // Without ACQ_NOLOAD the walk loads on its way: the leaf itself answers.
    EXPECT_EQ(leaf->acquireNearest(&out, 0, 1.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(out, leaf);

    // A detail factor of 0 ends the walk.
    Resource* lone = packaged(UC_MESH, 4, 0, 10, top);
    // top is loaded at 1.0 and would qualify, yet the walk stops at lone before reaching it.
    lone->detailFactor = 0.0f;
    out = lone;
    EXPECT_EQ(lone->acquireNearest(&out, ACQ_NOLOAD, 1.0f, 0.0f, 0.0f),
              static_cast<int>(0x80000000u));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(lone->acquire(&out, ACQ_NOLOAD, 1.0f, 0.0f, 0.0f), nullptr);
}

TEST_F(AcquireTest, ProgressiveRecordLoadsAgainToDropALevel) {
    // Three of five levels: detail 0.6; two levels would be 0.4.
    auto* texture = static_cast<ProgressiveResource*>(packaged(UC_TEXTURE, 1, 0, 10));
    texture->requestedDetail = 0.5f;
    texture->requestFrame = world_frame_counter;
    texture->load(nullptr, 0.5f);
    // Each of the five levels is worth 0.2, so three is the smallest count that reaches 0.5.
    ASSERT_EQ(texture->loadedLevels, 3);
    ASSERT_EQ(texture->detail, 0.6f);
    seen_loads.clear();

    // 0.5 lies above the detail of two levels: nothing to drop.
    ++world_frame_counter;
    texture->acquireData(0, 0.5f, 0.0f, 10.0f);
    res_engine.processLoads();
    EXPECT_TRUE(seen_loads.empty());

    // 0.3 lies below it: asked to load again, and one level goes.
    ++world_frame_counter;
    texture->acquireData(0, 0.3f, 0.0f, 10.0f);
    res_engine.processLoads();
    ASSERT_EQ(seen_loads.size(), 1u);
    // Two levels give 0.4, which still covers 0.3; one level would give 0.2 and fall short.
    EXPECT_EQ(texture->loadedLevels, 2);
    EXPECT_EQ(texture->detail, 0.4f);
}

TEST_F(AcquireTest, GameInstanceDetailIsNotRequested) {
    Resource* instance = packaged(UC_IGAME, 1, 0, 0);
    Resource* mesh = packaged(UC_SOUND, 2, 0, 0);
    instance->acquireData(0, 0.7f, 0.0f, 0.0f);
    mesh->acquireData(0, 0.7f, 0.0f, 0.0f);
    // The UC_IGAME record keeps its 0.0 while the UC_SOUND record takes over the 0.7 passed in.
    EXPECT_EQ(instance->requestedDetail, 0.0f);
    EXPECT_EQ(mesh->requestedDetail, 0.7f);
}

} // namespace

/*
 * Loads sound mixers from a description text and from the types package, and checks that they
 * count as loaded even when there is no data.
 */
#include "resources/SoundMixerResource.h"

#include "tests/resources/SimpleTypeTestEngine.h"

TEST_F(SimpleTypeTest, SoundMixerLoadsWithAnEmptyList) {
    Resource* record = nullptr;
    SoundMixerData* data = loaded<SoundMixerData>(UC_SOUNDMIXER, "mix 1\r\n", &record);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_TRUE(data->entries.isEmpty(0));
    // Without data: loaded at 0.0 (a failed background read hands it none).
    Resource* bare = described(UC_SOUNDMIXER, "x");
    // The null stands for missing data. The load gives detail 0.0, yet the record is marked
    // loaded, so detail alone does not tell whether it is loaded.
    EXPECT_EQ(bare->load(nullptr, 1.0f), 0.0f);
    EXPECT_TRUE(bare->isLoaded());
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_FALSE(record->isLoaded());
}

TEST_F(SimpleTypeTest, PackageSoundMixersLoadWithOrWithoutData) {
    Resource* mixer = packaged(9);
    Resource* quiet = packaged(10);
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_NE(mixer->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(mixer->detail, 1.0f);
    EXPECT_NE(quiet->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_TRUE(quiet->isLoaded()); // length 0: loaded by the engine, no read
}

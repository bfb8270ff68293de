/*
 * Loads sound records on a real sound device setup and follows the sample slot each one takes. The
 * description text names a wave file and its settings; the load turns these into SoundData and,
 * when the wave is found, a slot on the device. Each case must give its slot back before the next,
 * because the rows expect the first slot again.
 */
#include "resources/SoundResource.h"

#include "platform/sys_file.h"
#include "platform/sys_sound_device.h"
#include "platform/sys_sound_sample.h"
#include "tests/resources/SimpleTypeTestEngine.h"
#include "tests/support/SoundLoopback.h"

namespace {

class SoundTest : public SimpleTypeTest {
protected:
    // Samples are made on the sound device.
    void SetUp() override {
        // The base class comes first; the loopback must be configured before the device starts.
        // The wave is then copied under the plain name the descriptions use.
        SimpleTypeTest::SetUp();
        sound_loopback_configure();
        ASSERT_EQ(sys_sound_init(), 0);
        const std::string tone = std::string(VARNOK_FIXTURE_DIR) + "/sound/tone.wav";
        ASSERT_EQ(sys_file_copy(tone.c_str(), "tone.wav"), 0);
    }
    void TearDown() override {
        // The engine goes down while the device still runs, because deleting a sound record frees
        // its slot there.
        SimpleTypeTest::TearDown();
        sys_sound_shutdown();
    }
};

TEST_F(SoundTest, LoadsItsWaveIntoASampleSlot) {
    struct Row {
        const char* text;
        float detail;
        int slot; // -1 none, -2 missing file, 0 the first slot
        int instances;
        float volume;
    };
    // Keywords match in any case. Without their own lines, instances is 4 and volume is 1.0. A
    // missing or unnamed wave still leaves the record loaded with its data, but at detail 0.0 and
    // with a negative slot.
    static const Row kRows[] = {
        {"sourcefile tone.wav\r\n", 1.0f, 0, 4, 1.0f},
        {"SOURCEFILE tone.wav\r\nvolume 0.25\r\ninstances 2\r\nloop 1\r\n", 1.0f, 0, 2, 0.25f},
        {"volume 0.5\r\n", 0.0f, -1, 4, 0.5f},
        {"sourcefile missing.wav\r\n", 0.0f, -2, 4, 1.0f},
        {"sourcefile tone.wav", 1.0f, 0, 4, 1.0f}, // no final NUL or LF
    };
    for (const Row& row : kRows) {
        Resource* record = nullptr;
        SoundData* data = loaded<SoundData>(UC_SOUND, row.text, &record);
        ASSERT_NE(data, nullptr) << row.text;
        EXPECT_TRUE(record->isLoaded()) << row.text;
        EXPECT_EQ(record->detail, row.detail) << row.text;
        EXPECT_EQ(data->slot, row.slot) << row.text;
        EXPECT_EQ(data->instances, row.instances) << row.text;
        EXPECT_EQ(data->volume, row.volume) << row.text;
        if (row.slot >= 0) {
            EXPECT_EQ(sys_sound_voice_count(data->slot), row.instances) << row.text;
            EXPECT_EQ(sys_sound_is_3d(data->slot), 1) << row.text;
        }
        delete record; // frees the slot
        EXPECT_EQ(sys_sound_voice_count(0), 0) << row.text;
    }
}

TEST_F(SoundTest, UnloadFreesTheSlotAndLoadingAgainOnlyReportsFull) {
    Resource* record = nullptr;
    SoundData* data = loaded<SoundData>(UC_SOUND, "sourcefile tone.wav\r\n", &record);
    ASSERT_EQ(data->slot, 0);
    // Asking for half the detail still answers 1.0, and slot 1 stays without voices.
    EXPECT_EQ(record->load(nullptr, 0.5f), 1.0f); // loaded: no second sample
    EXPECT_EQ(sys_sound_voice_count(1), 0);
    EXPECT_EQ(record->unload(0), 0);
    // The data object outlives the unload and can still be read; -1 marks that it holds no slot.
    EXPECT_EQ(data->slot, -1);
    EXPECT_EQ(sys_sound_voice_count(0), 0);
    EXPECT_FALSE(record->isLoaded());
    EXPECT_EQ(record->detail, 0.0f);
}

TEST_F(SoundTest, PackageSoundsLoadTheirWaves) {
    struct Row {
        uint32_t entry;
        float detail;
        int slot;
        int instances;
        float volume;
    };
    static const Row kRows[] = {
        {1, 1.0f, 0, 2, 0.5f},  // "SourceFile tone.wav", volume, instances
        {2, 0.0f, -1, 4, 0.5f}, // no "sourcefile"
        {3, 0.0f, -2, 4, 1.0f}, // its WAV is missing
    };
    for (const Row& row : kRows) {
        Resource* record = packaged(row.entry);
        ASSERT_NE(record, nullptr) << row.entry;
        auto* data = static_cast<SoundData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
        ASSERT_NE(data, nullptr) << row.entry;
        EXPECT_EQ(record->detail, row.detail) << row.entry;
        EXPECT_EQ(data->slot, row.slot) << row.entry;
        EXPECT_EQ(data->instances, row.instances) << row.entry;
        EXPECT_EQ(data->volume, row.volume) << row.entry;
        // Unloading is enough to free the slot, so these records are not deleted and the next row
        // can use slot 0.
        EXPECT_EQ(record->unload(0), 0);
        EXPECT_EQ(sys_sound_voice_count(0), 0) << row.entry;
    }
}

} // namespace

#include "platform/sys_sound_sample.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string sound(const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/sound/" + name;
}

// A private copy of the valid image, as the table owns what it is given.
void* tone_image(int* size) {
    void* image = nullptr;
    *size = sys_file_read_all(sound("tone.wav").c_str(), &image);
    return image;
}

class SoundSample : public testing::Test {
protected:
    void TearDown() override { sys_sound_free_all_samples(); }
};

struct LoadCase {
    const char* file;
    int result; // 0: a slot
};

const LoadCase kLoads[] = {
    {"tone.wav", 0},      {"stereo8.wav", 0},  {"list.wav", 0},
    {"missing.wav", -2},  {"empty.wav", -2},   {"text.wav", -2},
    {"riff_avi.wav", -2}, {"no_data.wav", -2}, {"cut.wav", -2},
};

} // namespace

TEST_F(SoundSample, LoadGivesTheFirstFreeSlotOrWhyNot) {
    int expectedSlot = 0;
    for (const LoadCase& row : kLoads) {
        const int result = sys_sound_load_sample(sound(row.file).c_str(), 4, 1);
        if (row.result == 0) {
            EXPECT_EQ(result, expectedSlot++) << row.file;
            EXPECT_EQ(sys_sound_voice_count(result), 4) << row.file;
            EXPECT_EQ(sys_sound_is_3d(result), 1) << row.file;
        } else {
            EXPECT_EQ(result, row.result) << row.file;
        }
    }
    // Failures use no slot.
    EXPECT_EQ(sys_sound_voice_count(expectedSlot), 0);
    EXPECT_EQ(sys_sound_load_sample(nullptr, 1, 0), -2);
}

TEST_F(SoundSample, TableHoldsOneHundredTwentyEightAndReusesAFreedSlot) {
    for (int slot = 0; slot < SYS_SOUND_SLOTS; ++slot) {
        ASSERT_EQ(sys_sound_load_sample(sound("tone.wav").c_str(), 2, 0), slot);
    }
    EXPECT_EQ(sys_sound_load_sample(sound("tone.wav").c_str(), 2, 0), -1);
    int size = 0;
    void* image = tone_image(&size);
    EXPECT_EQ(sys_sound_create_sample(image, size, 2, 0), -1); // the caller keeps it
    EXPECT_EQ(sys_sound_free_sample(37), 0);
    EXPECT_EQ(sys_sound_voice_count(37), 0);
    EXPECT_EQ(sys_sound_create_sample(image, size, 2, 0), 37); // now the slot's
    EXPECT_EQ(sys_sound_load_sample(sound("tone.wav").c_str(), 2, 0), -1);
}

TEST_F(SoundSample, VoicesAreCappedAndBadSlotsRefused) {
    const int slot = sys_sound_load_sample(sound("tone.wav").c_str(), 20, 0);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(sys_sound_voice_count(slot), SYS_SOUND_VOICES);
    EXPECT_EQ(sys_sound_is_3d(slot), 0);
    EXPECT_EQ(sys_sound_free_sample(-1), -1);
    EXPECT_EQ(sys_sound_free_sample(SYS_SOUND_SLOTS), -1);
    EXPECT_EQ(sys_sound_voice_count(-1), 0);
    EXPECT_EQ(sys_sound_voice_count(SYS_SOUND_SLOTS), 0);
    // Freeing twice is harmless.
    EXPECT_EQ(sys_sound_free_sample(slot), 0);
    EXPECT_EQ(sys_sound_free_sample(slot), 0);

    int size = 0;
    void* notWave = nullptr;
    size = sys_file_read_all(sound("text.wav").c_str(), &notWave);
    EXPECT_EQ(sys_sound_create_sample(notWave, size, 1, 1), -2);
    sys_free(notWave);
}

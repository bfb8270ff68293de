/*
 * Loads wave files into the sample table, plays them on the loopback device and judges the
 * rendered mix by its loudness and zero crossings. A load gives a slot, a play on that slot gives
 * a voice handle, and update and stop take the handle. The first tests cover the table itself:
 * which slot is given, who owns an image and which voice a play may take over. The later ones
 * measure volume, pitch, pan and 3-D position, where a block is often rendered and dropped first
 * so that a change has settled before it is measured. Position changes also need a commit before
 * they are heard.
 */
#include "platform/sys_sound_sample.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "tests/platform/SoundDeviceTest.h"

#include <string>

namespace {

// A private copy of a fixture's image, as the table owns what it is given.
void* image_of(const char* file, int* size) {
    void* image = nullptr;
    *size = sys_file_read_all(sound_fixture(file).c_str(), &image);
    return image;
}

class SoundSample : public SoundDeviceTest {
protected:
    // Plays slot with params and renders a block to let the mix settle; the
    // handle.
    static int started(int slot, const VoiceParams& params) {
        int handle = sys_sound_play(slot, params);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_GE(handle, 0);
        return handle;
    }
    // Params of a looping voice at full volume, without pitch or pan.
    static VoiceParams looping() {
        VoiceParams params;
        params.flags = SYS_VOICE_LOOP;
        return params;
    }
    // The next tenth of a second of the mix.
    static std::vector<std::int16_t> tenth() { return sound_render(SOUND_RATE / 10); }
};

TEST_F(SoundSample, LoadGivesTheFirstFreeSlotOrWhyNot) {
    struct LoadCase {
        const char* file;
        int is3d;
        int result; // 0: a slot
    };
    static const LoadCase kLoads[] = {
        {"tone.wav", 1, 0},     {"sine_m8.wav", 1, 0},   {"sine_s16.wav", 0, 0},
        {"sine_s8.wav", 0, 0},  {"list.wav", 1, 0},      {"missing.wav", 1, -2},
        {"empty.wav", 1, -2},   {"text.wav", 1, -2},     {"riff_avi.wav", 1, -2},
        {"no_data.wav", 1, -2}, {"cut.wav", 1, -2},      {"float.wav", 0, -2},
        {"cds.wav", 0, -2},     {"sine_s16.wav", 1, -2}, // 3-D voices are mono
        {"stereo8.wav", 1, -2},
    };
    // Counts up on successes alone: the five good files take slots 0 to 4, whatever fails in
    // between, so slot 5 must still be empty at the end.
    int expectedSlot = 0;
    for (const LoadCase& row : kLoads) {
        const int result = sample(row.file, 4, row.is3d);
        if (row.result == 0) {
            EXPECT_EQ(result, expectedSlot++) << row.file;
            EXPECT_EQ(sys_sound_voice_count(result), 4) << row.file;
            EXPECT_EQ(sys_sound_is_3d(result), row.is3d) << row.file;
        } else {
            EXPECT_EQ(result, row.result) << row.file;
        }
    }
    EXPECT_EQ(sys_sound_voice_count(expectedSlot), 0); // failures use no slot
    EXPECT_EQ(sys_sound_load_sample(nullptr, 1, 0), -2);
}

TEST_F(SoundSample, TheTableHoldsOneHundredTwentyEightAndReusesAFreedSlot) {
    for (int slot = 0; slot < SYS_SOUND_SLOTS; ++slot) {
        ASSERT_EQ(sample("tone.wav", 2, 0), slot);
    }
    // The table is full, which is told apart from a bad file: -1 here, -2 for a file or image that
    // cannot be used.
    EXPECT_EQ(sample("tone.wav", 2, 0), -1);
    int size = 0;
    void* image = image_of("tone.wav", &size);
    EXPECT_EQ(sys_sound_create_sample(image, size, 2, 0), -1); // the caller keeps it
    // A slot in the middle is freed to show that the search finds the gap. The same image, still
    // the caller's after the refusal, then goes into it.
    EXPECT_EQ(sys_sound_free_sample(37), 0);
    EXPECT_EQ(sys_sound_voice_count(37), 0);
    EXPECT_EQ(sys_sound_create_sample(image, size, 2, 0), 37); // now the slot's
    EXPECT_EQ(sample("tone.wav", 2, 0), -1);
    // Released, the slot forgets its image, which stays the caller's.
    EXPECT_EQ(sys_sound_release_sample(37), 0);
    EXPECT_EQ(sys_sound_voice_count(37), 0);
    sys_free(image);
    EXPECT_EQ(sys_sound_release_sample(SYS_SOUND_SLOTS), -1);
}

TEST_F(SoundSample, VoicesAreCappedAndBadSlotsRefused) {
    // Asks for more voices than a slot can have; the load succeeds with the maximum instead of
    // failing.
    const int slot = sample("tone.wav", 20, 0);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(sys_sound_voice_count(slot), SYS_SOUND_VOICES);
    EXPECT_EQ(sys_sound_free_sample(-1), -1);
    EXPECT_EQ(sys_sound_free_sample(SYS_SOUND_SLOTS), -1);
    EXPECT_EQ(sys_sound_voice_count(-1), 0);
    EXPECT_EQ(sys_sound_voice_count(SYS_SOUND_SLOTS), 0);
    EXPECT_EQ(sys_sound_free_sample(slot), 0);
    EXPECT_EQ(sys_sound_free_sample(slot), 0); // freeing twice is harmless
    int size = 0;
    void* notWave = image_of("text.wav", &size);
    EXPECT_EQ(sys_sound_create_sample(notWave, size, 1, 1), -2);
    // A refused image was not taken over, so it is still the test's to free.
    sys_free(notWave);
    VoiceParams params;
    // The slot was freed above, so it has no voice to play or set, although its number is in
    // range.
    EXPECT_EQ(sys_sound_play(slot, params), -1);
    EXPECT_EQ(sys_sound_play(-1, params), -1);
    EXPECT_EQ(sys_sound_set_voice(slot, 0, params), -1);
}

TEST_F(SoundSample, AThirdPlayTakesTheFirstVoiceWithoutTheKeepFlag) {
    const int slot = sample("sine_m16.wav", 2, 0);
    ASSERT_EQ(slot, 0);
    VoiceParams keep;
    keep.flags = SYS_VOICE_KEEP | SYS_VOICE_LOOP;
    VoiceParams free;
    free.flags = SYS_VOICE_LOOP;
    // The sample sits in slot 0, where the handles are simply the voice numbers 0 and 1.
    EXPECT_EQ(sys_sound_play(slot, keep), 0);
    EXPECT_EQ(sys_sound_play(slot, free), 1);
    // Both voices are busy. Voice 0 carries the keep flag and is passed over, so voice 1 is taken
    // and now carries the flag too.
    EXPECT_EQ(sys_sound_play(slot, keep), 1);  // voice 1 lacked flag 2
    EXPECT_EQ(sys_sound_play(slot, free), -1); // now both carry it
    // The keep flag protects a voice only while it plays: once stopped, voice 0 is given out
    // again.
    sys_sound_stop(0);
    EXPECT_EQ(sys_sound_voice_playing(0), 0);
    EXPECT_EQ(sys_sound_play(slot, free), 0); // a voice that does not play
}

TEST_F(SoundSample, UpdateRestartsAnEndedVoiceAndRefusesBadHandles) {
    const int slot = sample("tone.wav", 2, 0); // 0.1 s
    ASSERT_EQ(slot, 0);
    VoiceParams once;
    once.flags = 0;
    int handle = started(slot, once);
    // Renders 0.2 s, twice the length of the tone, so the voice has surely run out.
    sound_render(SOUND_RATE / 5);
    EXPECT_EQ(sys_sound_voice_playing(handle), 0);
    EXPECT_TRUE(sound_silent(tenth()));
    // The update answers with the same handle and sets the ended voice playing again, so no new
    // play is needed.
    EXPECT_EQ(sys_sound_update(handle, once), handle);
    EXPECT_EQ(sys_sound_voice_playing(handle), 1);
    EXPECT_FALSE(sound_silent(tenth()));
    // The sample has two voices, 0 and 1, so even a small number such as 2 is one past the end.
    for (int bad : {-1, 0x800000, 0x7F0000 | 8, 0x10000 | 0xFFFF, 2, 1 << 16}) {
        EXPECT_EQ(sys_sound_update(bad, once), -1) << std::hex << bad;
        sys_sound_stop(bad); // ignored
    }
}

TEST_F(SoundSample, VolumeScalesTheSineAndStopSilencesTheNextBlock) {
    const int slot = sample("sine_m16.wav", 4, 0);
    ASSERT_EQ(slot, 0);
    VoiceParams params = looping();
    int handle = started(slot, params);
    // The loudness at full volume is the measure for the cases below, which compare ratios and so
    // do not depend on the fixture's own level.
    const double full = sound_rms(tenth(), 0);
    ASSERT_GT(full, 1000.0);
    struct Case {
        float volume;
        double ratio;
    };
    // The ratios are steps in decibels: -6 dB is 10^(-6/20) = 0.501, -12 dB is 0.251 and -100 dB
    // is 1e-5. A volume above 1 is held at full.
    const Case kCases[] = {{0.5f, 0.501}, {0.25f, 0.251}, {1.0f, 1.0}, {1.5f, 1.0},
                           {0.0f, 1e-5},  {-0.5f, 1e-5}}; // negative volumes are silent
    for (const Case& row : kCases) {
        params.volume = row.volume;
        ASSERT_EQ(sys_sound_update(handle, params), handle);
        tenth(); // the gain fades over one block
        // The margin is 2 percent of the ratio plus 0.001. The fixed part is what gives the silent
        // cases room, since 2 percent of 1e-5 is next to nothing.
        EXPECT_NEAR(sound_rms(tenth(), 0) / full, row.ratio, row.ratio * 0.02 + 0.001)
            << row.volume;
    }
    sys_sound_stop(handle);
    EXPECT_TRUE(sound_silent(tenth()));
}

TEST_F(SoundSample, PitchTwoDoublesTheZeroCrossings) {
    VoiceParams params = looping();
    int normal = started(sample("sine_m16.wav", 2, 0), params);
    const int base = sound_zero_crossings(tenth(), 0);
    // A sine crosses zero twice a cycle, and 1 kHz has 100 cycles in 0.1 s, hence 200.
    EXPECT_NEAR(base, 200, 4); // 1 kHz over 0.1 s
    // The first voice must stop, or its 1 kHz would be mixed into the block that measures the
    // doubled pitch.
    sys_sound_stop(normal);
    params.pitch = 2.0f;
    // The fixture starts with an empty table, so the sample loaded above is in slot 0.
    started(0, params);
    EXPECT_NEAR(sound_zero_crossings(tenth(), 0), 2.0 * base, 0.02 * 2.0 * base);
}

TEST_F(SoundSample, PanLeansTheSineToItsSide) {
    const int slot = sample("sine_m16.wav", 2, 0);
    ASSERT_EQ(slot, 0);
    VoiceParams params = looping();
    for (float pan : {-1.0f, 1.0f, 0.0f, -0.5f}) {
        params.pan = pan;
        int handle = started(slot, params);
        std::vector<std::int16_t> block = tenth();
        double left = sound_rms(block, 0);
        double right = sound_rms(block, 1);
        if (pan < 0.0f) {
            EXPECT_GT(left, 2.0 * right) << pan;
        } else if (pan > 0.0f) {
            EXPECT_GT(right, 2.0 * left) << pan;
        } else {
            EXPECT_NEAR(left, right, left * 0.001) << pan;
        }
        // The sample loops, so without the stop the next pan would be measured with this voice
        // still in the mix.
        sys_sound_stop(handle);
    }
}

TEST_F(SoundSample, StereoAndEightBitSamplesPlay) {
    for (const char* file : {"sine_s16.wav", "sine_s8.wav", "sine_m8.wav"}) {
        // Loaded as 2-D, since a stereo file is refused for a 3-D sample.
        const int slot = sample(file, 1, 0);
        ASSERT_GE(slot, 0) << file;
        VoiceParams params;
        int handle = started(slot, params);
        EXPECT_NEAR(sound_zero_crossings(tenth(), 0), 200, 2) << file;
        sys_sound_stop(handle);
    }
}

// The listener at the origin looking along +z with +y up, committed.
class SoundSample3d : public SoundSample {
protected:
    void SetUp() override {
        SoundSample::SetUp();
        SoundListener record;
        record.front[2] = 1.0f;
        record.top[1] = 1.0f;
        ASSERT_EQ(sys_sound_set_listener(0, record), 0);
        // The listener's directions take effect with the commit, so it comes before any voice is
        // placed.
        ASSERT_EQ(sys_sound_commit(0), 0);
        slot = sample("sine_m16.wav", 2, 1);
        ASSERT_EQ(slot, 0);
    }
    // A block heard from a looping voice at (x, y, z), committed.
    std::vector<std::int16_t> heardAt(float x, float y, float z) {
        VoiceParams params = looping();
        params.position[0] = x;
        params.position[1] = y;
        params.position[2] = z;
        int handle = started(slot, params);
        // The commit follows the play so that the voice's new position counts in the blocks
        // rendered next.
        EXPECT_EQ(sys_sound_commit(0), 0);
        // This block is dropped: the gain may still be fading from its old value.
        tenth();
        std::vector<std::int16_t> block = tenth();
        // The voice loops, so it is stopped to leave the next call with one voice in the mix.
        sys_sound_stop(handle);
        return block;
    }
    int slot = -1;
};

TEST_F(SoundSample3d, DistanceFollowsTheRolloffOfSevenTenths) {
    std::vector<std::int16_t> near = heardAt(0, 0, 1);
    std::vector<std::int16_t> far = heardAt(0, 0, 5);
    double ratio = sound_rms(far, 0) / sound_rms(near, 0);
    // Full gain holds at distance 1, and each unit beyond adds 0.7 to the divisor: at 5 it is 1 /
    // (1 + 0.7 * 4) = 1 / 3.8 = 0.263. The margin is 3 percent of that.
    EXPECT_NEAR(ratio, 1.0 / (1.0 + 0.7 * 4.0), 0.03 * 0.263);
    // Straight ahead, both ears must hear the same at either distance.
    EXPECT_NEAR(sound_rms(far, 0), sound_rms(far, 1), sound_rms(far, 0) * 0.001);
    EXPECT_NEAR(sound_rms(near, 0), sound_rms(near, 1), sound_rms(near, 0) * 0.001);
}

TEST_F(SoundSample3d, RightIsPlusXAndSettingsWaitForTheCommit) {
    std::vector<std::int16_t> right = heardAt(5, 0, 0);
    EXPECT_GT(sound_rms(right, 1), 2.0 * sound_rms(right, 0));
    std::vector<std::int16_t> left = heardAt(-5, 0, 0);
    EXPECT_GT(sound_rms(left, 0), 2.0 * sound_rms(left, 1));
    // Moved without a commit, the voice stays where it was committed.
    VoiceParams params = looping();
    params.position[2] = 1.0f;
    int handle = started(slot, params);
    ASSERT_EQ(sys_sound_commit(0), 0);
    // Moves the voice from straight ahead to the right. Equal sides below show the old place still
    // in force; a louder right side after the commit shows the new one.
    params.position[0] = 5.0f;
    params.position[2] = 0.0f;
    ASSERT_EQ(sys_sound_update(handle, params), handle);
    tenth();
    std::vector<std::int16_t> block = tenth();
    EXPECT_NEAR(sound_rms(block, 0), sound_rms(block, 1), sound_rms(block, 0) * 0.001);
    ASSERT_EQ(sys_sound_commit(0), 0);
    tenth();
    block = tenth();
    EXPECT_GT(sound_rms(block, 1), 2.0 * sound_rms(block, 0));
}

} // namespace

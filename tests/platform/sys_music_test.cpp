/*
 * Plays fixture tracks through the music player and judges the output of a rendered sound device:
 * wave files sample by sample, MP3 files by pitch and level. Two clocks run side by side, since
 * sound_render produces output while the sleeps give the player's refill time to work. The tests
 * start a track with sys_music_play, render blocks and end it with sys_music_stop, whose answer -1
 * serves as proof that no track is left. Silence after a stop or a refused file is checked on
 * freshly rendered blocks.
 */
#include "platform/sys_music.h"

#include "platform/sys_file.h"
#include "tests/platform/SoundDeviceTest.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The stereo frames of a fixture's data chunk (16-bit WAV files written by
// tests/fixtures/make_wav.py: the data starts at byte 44).
std::vector<std::int16_t> track_samples(const char* file) {
    // Halving the byte count gives samples, not frames: 88200 data bytes are 44100 samples, or
    // 22050 stereo frames. The bytes are copied rather than cast, as a char buffer need not be
    // aligned for 16-bit reads.
    std::ifstream in(sound_fixture(file), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

class Music : public SoundDeviceTest {
protected:
    // Returned by value: the temporary lives to the end of the full expression, so its c_str() can
    // go straight into a call of sys_music_play.
    static std::string fixture(const char* name) { return sound_fixture(name); }
    // Each call renders the next tenth of a second, so two calls in a row give successive blocks,
    // not the same one.
    static std::vector<std::int16_t> tenth() { return sound_render(SOUND_RATE / 10); }
};

TEST_F(Music, AWaveTrackPlaysAsItsOwnSamplesRoundAndRound) {
    const std::vector<std::int16_t> track = track_samples("music.wav");
    const size_t frames = track.size() / 2;
    ASSERT_EQ(frames, 22050u);
    ASSERT_EQ(sys_music_play(fixture("music.wav").c_str()), 0);
    size_t played = 0;
    int worst = 0;
    // 5 s in 0.5 s steps, with room for the refill timer between them: the
    // 3 s buffer is refilled as it plays.
    for (int step = 0; step < 10; ++step) {
        std::vector<std::int16_t> block = sound_render(SOUND_RATE / 2);
        for (size_t i = 0; i < block.size(); ++i) {
            // Both sides are interleaved stereo, so the frames already played count twice. With
            // 22050 frames played, sample 0 maps to 44100 % 44100 = 0, the start of the second
            // round.
            size_t at = (2 * played + i) % track.size();
            worst = std::max(worst, std::abs(block[i] - track[at]));
        }
        played += block.size() / 2;
        // Longer than the 500 ms refill period, so a refill falls due between two blocks.
        std::this_thread::sleep_for(550ms);
    }
    // One step of rounding is allowed; a gap or a shift at the loop point would differ by far
    // more.
    EXPECT_LE(worst, 1);
    EXPECT_EQ(sys_music_stop(), 0);
    EXPECT_TRUE(sound_silent(tenth()));
    EXPECT_EQ(sys_music_stop(), -1);
}

TEST_F(Music, TheCdsFormPlaysAndTheVolumeFollowsTheTable) {
    const std::vector<std::int16_t> track = track_samples("cds.wav");
    ASSERT_EQ(sys_music_play(fixture("cds.wav").c_str()), 0);
    std::vector<std::int16_t> block = tenth();
    // The left channel's sine is steady enough to compare blocks by.
    const double full = sound_rms(block, 0);
    // Index 201 is the right sample of frame 100. It must match exactly at full volume, which also
    // shows that the channels are not swapped.
    EXPECT_EQ(block[2 * 100 + 1], track[2 * 100 + 1]);
    struct Case {
        float volume;
        double ratio;
    };
    // Half volume is about -6 dB, 10^(-6/20) = 0.501. Values outside 0 to 1 act like the nearest
    // end: 1.5 plays at full level, -0.5 is silent.
    const Case kCases[] = {{0.5f, 0.501}, {1.5f, 1.0}, {-0.5f, 0.0}, {0.0f, 0.0}};
    for (const Case& row : kCases) {
        EXPECT_EQ(sys_music_set_volume(row.volume), 0);
        tenth(); // the gain fades over one block
        EXPECT_NEAR(sound_rms(tenth(), 0) / full, row.ratio, 0.01) << row.volume;
    }
    EXPECT_EQ(sys_music_stop(), 0);
    EXPECT_EQ(sys_music_set_volume(0.5f), -1); // nothing plays
}

TEST_F(Music, AFileThatCannotBeUsedAnswersThreeAndLeavesNothingOpen) {
    std::ofstream("song.ogg") << "OggS";
    std::ofstream("noextension") << "RIFF";
    struct Case {
        std::string file;
        int result;
    };
    // The extension decides first: a .wav name that is missing or cannot be parsed answers 3,
    // while another extension or none answers -1, even where the content starts with "RIFF".
    const Case kCases[] = {
        {fixture("float.wav"), 3}, {fixture("riff_avi.wav"), 3}, {fixture("no_data.wav"), 3},
        {fixture("text.wav"), 3},  {fixture("empty.wav"), 3},    {"missing.wav", 3},
        {"song.ogg", -1},          {"noextension", -1},
    };
    for (const Case& row : kCases) {
        EXPECT_EQ(sys_music_play(row.file.c_str()), row.result) << row.file;
        EXPECT_TRUE(sound_silent(tenth())) << row.file;
        EXPECT_EQ(sys_music_stop(), -1) << row.file;
    }
    EXPECT_EQ(sys_music_play(nullptr), -1);
    // Every handle of the file layer is free: the player holds none.
    std::vector<int> handles;
    for (int i = 0; i < SYS_FILE_HANDLES; ++i) {
        std::string name = "f" + std::to_string(i);
        std::ofstream(name) << "x";
        handles.push_back(sys_file_open_read(name.c_str()));
        EXPECT_NE(handles.back(), 0) << i;
    }
    for (int handle : handles) {
        sys_file_close(handle);
    }
}

TEST_F(Music, ANewTrackStopsTheOneBefore) {
    ASSERT_EQ(sys_music_play(fixture("music.wav").c_str()), 0);
    std::filesystem::copy_file(fixture("music.wav"), "Track.WAV");
    // No stop comes before this second play. The single stop below must then silence everything,
    // which it could not if the first track were still running.
    ASSERT_EQ(sys_music_play("track.wav"), 0); // the extension without regard to case
    EXPECT_EQ(sys_music_set_volume(0.5f), 0);
    EXPECT_FALSE(sound_silent(tenth()));
    EXPECT_EQ(sys_music_stop(), 0);
    EXPECT_TRUE(sound_silent(tenth()));
}

TEST_F(Music, AStopWaitsForARefillUnderWay) {
    // Stops land at every point of the 500 ms refill period in turn.
    for (int cycle = 0; cycle < 8; ++cycle) {
        ASSERT_EQ(sys_music_play(fixture("music.wav").c_str()), 0);
        sound_render(SOUND_RATE / 2);
        // The sleeps grow from 470 to 540 ms, so the stops fall on both sides of the 500 ms mark.
        std::this_thread::sleep_for(std::chrono::milliseconds(470 + 10 * cycle));
        EXPECT_EQ(sys_music_stop(), 0) << cycle;
        EXPECT_TRUE(sound_silent(tenth())) << cycle;
    }
}

TEST_F(Music, AnMp3TonePlaysAtItsPitchAndItsSourcesLevel) {
    // The source: 440 Hz of amplitude 16000, so an RMS of 16000 / sqrt(2).
    const double source = 16000.0 / std::sqrt(2.0);
    ASSERT_EQ(sys_music_play(fixture("tone440.mp3").c_str()), 0);
    sound_render(SOUND_RATE / 4); // past the encoder's delay
    std::vector<std::int16_t> second = sound_render(SOUND_RATE);
    // A sine crosses zero twice a cycle, so 440 Hz gives 880 crossings in one second; 2 % allows
    // about 17 either way.
    EXPECT_NEAR(sound_zero_crossings(second, 0), 880, 0.02 * 880);
    const double level = sound_rms(second, 0);
    EXPECT_NEAR(level, source, 0.1 * source);
    EXPECT_NEAR(sound_rms(second, 1), level, 0.01 * level); // mono on both sides
    EXPECT_EQ(sys_music_set_volume(0.5f), 0);
    tenth();
    EXPECT_NEAR(sound_rms(tenth(), 0) / level, 0.501, 0.02 * 0.501);
    EXPECT_EQ(sys_music_stop(), 0);
    EXPECT_TRUE(sound_silent(tenth()));
    EXPECT_EQ(sys_music_stop(), -1);
}

TEST_F(Music, ACutOrGarbageMp3PlaysNothing) {
    for (const char* file : {"tone440_cut.mp3", "garbage.mp3", "missing.mp3"}) {
        // Unlike a bad wave file, a bad MP3 still answers 0 and counts as playing: volume and stop
        // succeed, but nothing is heard.
        ASSERT_EQ(sys_music_play(fixture(file).c_str()), 0) << file;
        EXPECT_EQ(sys_music_set_volume(1.0f), 0) << file;
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(sound_silent(tenth())) << file;
        }
        std::this_thread::sleep_for(600ms); // a refill, if one runs
        EXPECT_TRUE(sound_silent(tenth())) << file;
        EXPECT_EQ(sys_music_stop(), 0) << file;
    }
}

TEST_F(Music, TheGraphEventHasNothingToDo) {
    sys_music_on_graph_event();
    EXPECT_EQ(sys_music_stop(), -1);
}

} // namespace

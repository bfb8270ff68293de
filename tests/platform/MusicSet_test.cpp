/*
 * Builds music sets from folders of tracks and checks which track is current, what each call
 * answers and whether sound really comes out. The fixture lays out the files, and a test then
 * moves through a set with play, next, prev, stop and setVolume. Answers alone do not prove
 * playback, so the tests also render a piece of the loopback mix and look for silence. Volume and
 * current track belong to the set, while playback goes through the sys_music calls.
 */
#include "platform/MusicSet.h"

#include "platform/sys_music.h"
#include "tests/platform/SoundDeviceTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A set over a folder of WAV tracks on the loopback device: music/set holds
// tracks that are copies of music.wav and a subfolder; the volume of what
// plays is read off the mix.
class MusicSetTest : public SoundDeviceTest {
protected:
    void SetUp() override {
        SoundDeviceTest::SetUp();
        std::filesystem::create_directories("music/set/more");
        // The names on disk are lower case with forward slashes, while the tests open
        // "Music\\Set", so finding the tracks also depends on the path being translated.
        for (const char* name : {"music/set/1.wav", "music/set/2.wav", "music/set/3.wav",
                                 "music/set/more/4.wav", "music/set/more/5.wav"}) {
            std::filesystem::copy_file(sound_fixture("music.wav"), name);
        }
    }
    // Whether music plays now: a tenth of a second of the mix is not silent.
    static bool audible() { return !sound_silent(sound_render(SOUND_RATE / 10)); }
};

TEST_F(MusicSetTest, FiveTracksInAListOfExactlyTheBytesNeeded) {
    MusicSet set("Music\\Set");
    EXPECT_EQ(set.count, 5);
    EXPECT_EQ(set.volume, 1.0f);
    EXPECT_EQ(set.current, 0);
    int bytes = 0;
    for (int i = 0; i < set.count; ++i) {
        ASSERT_NE(set.track(i), nullptr);
        bytes += static_cast<int>(std::string(set.track(i)).size()) + 1;
    }
    EXPECT_EQ(bytes, set.bytes);
    // "Music\Set\1.wav" is 15 characters and its terminating zero makes 16. The two tracks in the
    // subfolder need 5 more each for "more\", so the list takes 90 bytes.
    EXPECT_EQ(set.bytes, 5 * 16 + 2 * 5); // "Music\Set\n.wav" and "more\"
    EXPECT_EQ(set.track(5), nullptr);
    EXPECT_EQ(set.track(-1), nullptr);
}

TEST_F(MusicSetTest, PlayStartsARandomTrackAndAMissingFolderPlaysNothing) {
    MusicSet none("Music\\Missing");
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.play(), -1);
    EXPECT_FALSE(audible());
    MusicSet set("Music\\Set");
    std::srand(3);
    int first = set.play();
    // Any track from 0 to 4 will do; the test does not depend on which one the seed leads to.
    ASSERT_GE(first, 0);
    EXPECT_LT(first, 5);
    EXPECT_EQ(set.current, first);
    EXPECT_TRUE(audible());
    // stop answers the index of the track it stopped.
    EXPECT_EQ(set.stop(), first);
    EXPECT_FALSE(audible());
}

TEST_F(MusicSetTest, NextAndPrevWrapRound) {
    MusicSet set("Music\\Set");
    // Placed on the last track by hand without playing, so that next has to wrap from 4 to 0; prev
    // then wraps back from 0 to 4.
    set.current = 4;
    EXPECT_EQ(set.next(), 0);
    EXPECT_TRUE(audible());
    EXPECT_EQ(set.prev(), 4);
    EXPECT_TRUE(audible());
    EXPECT_EQ(set.prev(), 3);
    EXPECT_EQ(set.next(), 4);
    EXPECT_TRUE(audible());
}

TEST_F(MusicSetTest, VolumeZeroStopsAndAVolumeAgainStartsARandomTrack) {
    MusicSet set("Music\\Set");
    ASSERT_GE(set.play(), 0);
    // setVolume answers the volume that was set before, here the initial 1.
    EXPECT_EQ(set.setVolume(0.0f), 1.0f);
    EXPECT_EQ(set.volume, 0.0f);
    EXPECT_FALSE(audible());
    EXPECT_EQ(set.play(), -1); // off
    const int before = set.current;
    EXPECT_EQ(set.next(), (before + 1) % 5); // steps, but stays silent
    EXPECT_FALSE(audible());
    // Going from off to a volume that can be heard starts a track by itself, with no call to play.
    EXPECT_EQ(set.setVolume(0.5f), 0.0f);
    EXPECT_TRUE(audible());
    double half = sound_rms(sound_render(SOUND_RATE / 10), 1);
    EXPECT_EQ(set.setVolume(1.0f), 0.5f);
    sound_render(SOUND_RATE / 10);
    double full = sound_rms(sound_render(SOUND_RATE / 10), 1);
    // Half the volume gives about half the amplitude; the check accepts ratios from 0.491 to
    // 0.511.
    EXPECT_NEAR(half / full, 0.501, 0.01);
    EXPECT_EQ(set.setVolume(0.005f), 1.0f); // below 0.01 is off
    EXPECT_FALSE(audible());
}

TEST_F(MusicSetTest, ASetWithoutTracksStartsNothingAndWalksNoList) {
    MusicSet set("Music\\Missing");
    // With a count of 0 there is nothing to wrap by, so both steps answer 0.
    EXPECT_EQ(set.next(), 0);
    EXPECT_EQ(set.prev(), 0);
    EXPECT_EQ(set.setVolume(0.0f), 1.0f);
    // The volume is remembered even without tracks, but switching it back on finds nothing to
    // start.
    EXPECT_EQ(set.setVolume(0.7f), 0.0f);
    EXPECT_FALSE(audible());
}

TEST_F(MusicSetTest, AnUnplayableTrackIsSilent) {
    std::filesystem::create_directories("music/other");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // set reads the folder.
    std::ofstream("music/other/song.ogg") << "OggS";
    MusicSet set("Music\\Other");
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(sys_music_play(set.track(0)), -1);
    // play answers the chosen index even though the track cannot be played, so an answer of 0 or
    // more does not mean that music is heard.
    EXPECT_EQ(set.play(), 0);
    EXPECT_FALSE(audible());
    EXPECT_EQ(sys_music_stop(), -1); // nothing plays
}

TEST_F(MusicSetTest, DestroyingASetStopsTheMusic) {
    {
        MusicSet set("Music\\Set");
        ASSERT_GE(set.play(), 0);
        EXPECT_TRUE(audible());
    }
    EXPECT_FALSE(audible());
    EXPECT_EQ(sys_music_stop(), -1);
}

} // namespace

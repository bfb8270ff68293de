// The Sound natives on the loopback device, over the bindings' data folder:
// Garage_Shop holds 2 tracks, Roam_Ride none, Race_Chase 1, Main_Menu 3
// (copies of one tone), so what plays is read off the mix.
#include "bindings/bind_statics.h"
#include "platform/MusicSet.h"
#include "platform/sys_sound_device.h"
#include "tests/bindings/BindingsTest.h"
#include "tests/support/SoundLoopback.h"
#include "world/world_volume.h"

#include <cstdlib>

namespace {

class SoundNatives : public BindingsTest {
public:
    SoundNatives() { withData = true; }
    void SetUp() override {
        BindingsTest::SetUp();
        sound_loopback_configure();
        ASSERT_EQ(sys_sound_init(), 0);
    }
    void TearDown() override {
        BindingsTest::TearDown();
        sys_sound_shutdown();
    }
    Answer sound(const char* method, const std::vector<Value>& arguments = {}) {
        return callOn("Sounds", method, arguments);
    }
    void changeMusicSet(int set) { sound("changeMusicSet", {intValue(set)}); }
    void setVolume(int channel, float volume) {
        sound("setVolume", {intValue(channel), floatValue(volume)});
    }
    // The music's level over a tenth of a second of the mix.
    static double level() { return sound_rms(sound_render(SOUND_RATE / 10), 0); }
    static MusicSet* set(int number) { return bind_statics->musicSets[number]; }
};

// Choosing the set that plays again changes nothing: whatever the random
// draw, the track stays.
TEST_F(SoundNatives, ChoosingTheSetThatPlaysChangesNothing) {
    std::srand(1);
    changeMusicSet(3);
    ASSERT_EQ(bind_statics->currentMusic, set(3));
    const int track = set(3)->current;
    EXPECT_GT(level(), 0.0);
    for (unsigned seed = 2; seed < 12; ++seed) {
        std::srand(seed);
        changeMusicSet(3);
        EXPECT_EQ(set(3)->current, track) << seed;
    }
    EXPECT_GT(level(), 0.0);
    changeMusicSet(0);
    EXPECT_EQ(bind_statics->currentMusic, set(0));
    EXPECT_GT(level(), 0.0);
}

// Any number but 0 to 3 stops the music; skipping then does nothing.
TEST_F(SoundNatives, ANumberOutsideTheSetsStopsTheMusicAndSkippingThenDoesNothing) {
    for (int none : {-1, 4}) {
        SCOPED_TRACE(none);
        changeMusicSet(3);
        EXPECT_GT(level(), 0.0);
        changeMusicSet(none);
        EXPECT_EQ(bind_statics->currentMusic, nullptr);
        level();
        EXPECT_EQ(level(), 0.0);
        sound("nextTrack");
        sound("prevTrack");
        level();
        EXPECT_EQ(level(), 0.0);
    }
    changeMusicSet(3);
    const int track = set(3)->current;
    sound("nextTrack");
    EXPECT_EQ(set(3)->current, (track + 1) % 3);
    sound("prevTrack");
    EXPECT_EQ(set(3)->current, track);
}

// Without a set the music volume is only stored; the next set plays at it,
// more quietly than at full volume.
TEST_F(SoundNatives, TheMusicVolumeWithoutASetIsStoredForTheNextSet) {
    setVolume(1, 0.5f);
    EXPECT_EQ(sound("getVolume", {intValue(1)}).real, 0.5f);
    EXPECT_EQ(level(), 0.0);
    for (MusicSet* each : bind_statics->musicSets) {
        EXPECT_EQ(each->volume, 1.0f);
    }
    changeMusicSet(2);
    EXPECT_EQ(set(2)->volume, 0.5f);
    level();
    const double half = level();
    EXPECT_GT(half, 0.0);
    setVolume(1, 1.0f);
    EXPECT_EQ(set(2)->volume, 1.0f);
    level();
    EXPECT_GT(level(), half * 1.2);
    setVolume(1, 0.0f);
    level();
    EXPECT_EQ(level(), 0.0);
}

// Channels 0 to 2 store their volume; another channel stores nothing and
// reads 0.0.
TEST_F(SoundNatives, TheThreeChannelsKeepTheirVolumesAndOthersReadZero) {
    setVolume(0, 0.4f);
    setVolume(2, 0.7f);
    setVolume(3, 0.1f);
    setVolume(-1, 0.1f);
    EXPECT_EQ(world_volume[WORLD_VOLUME_EFFECTS], 0.4f);
    EXPECT_EQ(world_volume[WORLD_VOLUME_MUSIC], 1.0f);
    EXPECT_EQ(world_volume[WORLD_VOLUME_CAR], 0.7f);
    static const struct {
        int channel;
        float volume;
    } kRows[] = {{0, 0.4f}, {1, 1.0f}, {2, 0.7f}, {3, 0.0f}, {-1, 0.0f}, {100, 0.0f}};
    for (const auto& row : kRows) {
        EXPECT_EQ(sound("getVolume", {intValue(row.channel)}).real, row.volume) << row.channel;
    }
}

} // namespace

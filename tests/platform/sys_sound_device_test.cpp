/*
 * Checks how the sound device opens, reports and closes, first on a loopback device whose mix can
 * be rendered and inspected, then on the default device and with no device at all. The fixture
 * hands the first group a device that is already open, and those tests follow it through a fresh
 * init or a shutdown with a voice and music running. The last two tests set up the environment
 * themselves and call init and shutdown in that order. Device, listener and slots are state shared
 * by the whole process, so the order of calls within a test matters.
 */
#include "platform/sys_sound_device.h"

#include "host/dsound/DirectSoundBuffer8.h"
#include "platform/sys_music.h"
#include "tests/platform/SoundDeviceTest.h"

#include <cstdlib>

namespace {

class SoundDevice : public SoundDeviceTest {};

TEST_F(SoundDevice, TheLoopbackDeviceMixesStereoSixteenBitsAt22050) {
    EXPECT_TRUE(sys_sound_ready());
    ASSERT_NE(sys_sound_primary(), nullptr);
    DsWaveFormat mix = {};
    ASSERT_EQ(sys_sound_primary()->getFormat(&mix), DS_OK);
    EXPECT_EQ(mix.samplesPerSec, 22050u);
    EXPECT_EQ(mix.channels, 2u);
    EXPECT_EQ(mix.bitsPerSample, 16u);
    // A frame is 2 channels of 2 bytes, so 4 bytes, and 22050 frames of 4 bytes make the 88200
    // bytes a second below.
    EXPECT_EQ(mix.blockAlign, 4u);
    EXPECT_EQ(mix.avgBytesPerSec, 88200u);
    std::vector<std::int16_t> block = sound_render(SOUND_RATE / 10);
    // The length asked for counts frames, and a stereo frame is two values, hence the factor 2.
    ASSERT_EQ(block.size(), 2u * SOUND_RATE / 10);
    EXPECT_TRUE(sound_silent(block));
    // The budget of OpenAL Soft's sources: 255 mono less the music's one.
    EXPECT_EQ(sys_sound_voice_budget(), 254);
}

TEST_F(SoundDevice, TheListenerIsTakenOnceUntilTheNextInit) {
    EXPECT_EQ(sys_sound_take_listener(), 0);
    EXPECT_EQ(sys_sound_take_listener(), -1);
    EXPECT_EQ(sys_sound_take_listener(), -1);
    // An init over the open device gives the listener back, so one more take succeeds.
    ASSERT_EQ(sys_sound_init(), 0);
    EXPECT_EQ(sys_sound_take_listener(), 0);
    EXPECT_EQ(sys_sound_take_listener(), -1);
    SoundListener record;
    for (int id : {-1, 1, 5}) {
        EXPECT_EQ(sys_sound_set_listener(id, record), -1) << id;
        EXPECT_EQ(sys_sound_commit(id), -1) << id;
    }
    EXPECT_EQ(sys_sound_set_listener(0, record), 0);
    EXPECT_EQ(sys_sound_commit(0), 0);
}

TEST_F(SoundDevice, ShutdownStopsTheMusicFreesTheSlotsAndClosesTheDevice) {
    ASSERT_EQ(sample("sine_m16.wav", 2, 0), 0);
    ASSERT_EQ(sample("tone.wav", 2, 1), 1);
    VoiceParams params;
    params.flags = SYS_VOICE_LOOP;
    ASSERT_GE(sys_sound_play(0, params), 0);
    ASSERT_EQ(sys_music_play(sound_fixture("music.wav").c_str()), 0);
    // Proves that voice and music are heard, so that the empty render after the shutdown means
    // something.
    EXPECT_FALSE(sound_silent(sound_render(1000)));
    sys_sound_shutdown();
    EXPECT_FALSE(sys_sound_ready());
    EXPECT_EQ(sys_sound_voice_count(0), 0);
    EXPECT_EQ(sys_sound_voice_count(1), 0);
    EXPECT_TRUE(sound_render(10).empty()); // no loopback device is open
    EXPECT_EQ(sys_music_stop(), -1);
    sys_sound_shutdown(); // a second call does nothing
    EXPECT_FALSE(sys_sound_ready());
    // Without the device, what needs it answers -1.
    SoundListener record;
    EXPECT_EQ(sys_sound_set_listener(0, record), -1);
    EXPECT_EQ(sys_sound_commit(0), -1);
    EXPECT_EQ(sample("sine_m16.wav", 2, 0), -1);
    EXPECT_EQ(sys_sound_play(0, params), -1);
    EXPECT_EQ(sys_sound_voice_budget(), 254); // the capabilities read last
}

TEST(SoundDeviceOpen, TheDefaultDeviceOrNone) {
    WorkFolder folder;
    sound_loopback_configure(3);
    // With the variable unset, init takes the default device instead of the loopback one, so the
    // render below has no samples to give.
    unsetenv("VARNOK_SOUND");
    // The suite's default device is OpenAL Soft's null output.
    EXPECT_EQ(sys_sound_init(), 0);
    EXPECT_TRUE(sys_sound_ready());
    EXPECT_EQ(sys_sound_voice_budget(), 4); // the setting's 3, at least 4
    EXPECT_TRUE(sound_render(10).empty());
    sys_sound_shutdown();
}

TEST(SoundDeviceOpen, NoDeviceOpensAndNothingIsLeftOpen) {
    WorkFolder folder;
    // A driver name that does not exist leaves OpenAL Soft with no output to open, which makes
    // init fail.
    setenv("ALSOFT_DRIVERS", "none-such", 1);
    unsetenv("VARNOK_SOUND");
    EXPECT_EQ(sys_sound_init(), -1);
    EXPECT_FALSE(sys_sound_ready());
    EXPECT_EQ(sys_sound_object(), nullptr);
    EXPECT_EQ(sys_sound_voice_budget(), 4);
    sys_sound_shutdown();
}

} // namespace

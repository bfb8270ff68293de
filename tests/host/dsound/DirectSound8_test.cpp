/*
 * Checks the sound object: which buffer descriptions it accepts, how long it lives, how many
 * voices it reports and who may set the mix format. Most tests run on the loopback fixture, which
 * supplies the object and lets a test pull rendered samples itself instead of waiting for a sound
 * card. Buffers come from the object and hold a reference to it, so the order of releases decides
 * when rendering ends. The last test does without the fixture, because there creating the object
 * has to fail.
 */
#include "host/dsound/DirectSound8.h"

#include "tests/host/dsound/DsLoopbackTest.h"

#include <cstdlib>

namespace {

class DirectSoundObject : public DsLoopbackTest {};

TEST_F(DirectSoundObject, BuffersTakePcmOfOneOrTwoChannelsAndMonoFor3d) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        DsWaveFormat format;
        std::uint32_t bytes;
        HRESULT result;
    };
    DsWaveFormat badBlock = ds_pcm(22050, 2, 16);
    // Stereo at 16 bits needs 2 * 16 / 8 = 4 bytes a frame; 2 covers one channel.
    badBlock.blockAlign = 2;
    DsWaveFormat badRate = ds_pcm(22050, 1, 16);
    // The right figure would be 22050 * 2 = 44100, so this row shows that the field is checked and
    // not recomputed.
    badRate.avgBytesPerSec = 0;
    DsWaveFormat floats = ds_pcm(22050, 1, 32);
    // Tag 3 marks floating-point samples in a wave format; plain PCM is 1.
    floats.formatTag = 3;
    const Case kCases[] = {
        {"mono 16", DSBCAPS_CTRLPAN, ds_pcm(22050, 1, 16), 100, DS_OK},
        {"stereo 8", DSBCAPS_CTRLVOLUME, ds_pcm(11025, 2, 8), 100, DS_OK},
        {"mono 3-D", DSBCAPS_CTRL3D, ds_pcm(44100, 1, 8), 100, DS_OK},
        {"the smallest", 0, ds_pcm(100, 1, 16), DSBSIZE_MIN, DS_OK},
        {"stereo 3-D", DSBCAPS_CTRL3D, ds_pcm(22050, 2, 16), 100, DSERR_INVALIDPARAM},
        {"3-D with pan", DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, ds_pcm(22050, 1, 16), 100,
         DSERR_INVALIDPARAM},
        {"too small", 0, ds_pcm(22050, 1, 16), DSBSIZE_MIN - 1, DSERR_INVALIDPARAM},
        {"too large", 0, ds_pcm(22050, 1, 16), DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
        {"three channels", 0, ds_pcm(22050, 3, 16), 120, DSERR_BADFORMAT},
        {"24 bits", 0, ds_pcm(22050, 1, 24), 120, DSERR_BADFORMAT},
        {"floats", 0, floats, 120, DSERR_BADFORMAT},
        {"block short of the channels", 0, badBlock, 120, DSERR_BADFORMAT},
        {"no bytes per second", 0, badRate, 120, DSERR_BADFORMAT},
        {"rate 99", 0, ds_pcm(99, 1, 16), 120, DSERR_BADFORMAT},
        {"rate 100001", 0, ds_pcm(100001, 1, 8), 120, DSERR_BADFORMAT},
    };
    for (const Case& row : kCases) {
        DsBufferDesc desc = {row.flags, row.bytes, &row.format};
        DirectSoundBuffer8* buffer = nullptr;
        EXPECT_EQ(object->createSoundBuffer(&desc, &buffer), row.result) << row.name;
        // The pointer must be set exactly when the call succeeds; a refused description leaves it
        // null.
        EXPECT_EQ(buffer != nullptr, row.result == DS_OK) << row.name;
        if (buffer != nullptr) {
            buffer->release();
        }
    }
    DsBufferDesc noFormat = {0, 100, nullptr};
    DirectSoundBuffer8* buffer = nullptr;
    EXPECT_EQ(object->createSoundBuffer(&noFormat, &buffer), DSERR_INVALIDPARAM);
    EXPECT_EQ(object->createSoundBuffer(nullptr, &buffer), DSERR_INVALIDPARAM);
    DsWaveFormat format = ds_pcm(22050, 1, 16);
    // The opposite of the rule for other buffers: they must bring a format, while the primary must
    // not and gets its own through setFormat.
    DsBufferDesc primaryWithFormat = {DSBCAPS_PRIMARYBUFFER, 0, &format};
    EXPECT_EQ(object->createSoundBuffer(&primaryWithFormat, &buffer), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundObject, OneObjectAtATimeAndTheLoopbackRendersOnlyWhileItLives) {
    DirectSound8* second = nullptr;
    // The fixture already holds the one object allowed.
    EXPECT_EQ(dsound_create8(&second), DSERR_ALLOCATED);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(object->loopback());
    // 100 frames of two channels make 200 samples.
    EXPECT_EQ(sound_render(100).size(), 200u);
    EXPECT_EQ(dsound_loopback_render(nullptr, 100), -1);
    // A buffer keeps the object alive past its creator's release.
    DirectSoundBuffer8* buffer =
        filled(0, ds_pcm(22050, 1, 16), 100, [](std::uint32_t) { return std::int16_t(0); });
    ASSERT_NE(buffer, nullptr);
    // The count left is the buffer's reference. The object goes with that buffer's release below,
    // after which rendering yields nothing.
    EXPECT_EQ(object->release(), 1u);
    EXPECT_EQ(sound_render(10).size(), 20u);
    EXPECT_EQ(buffer->release(), 0u);
    // The pointer is stale once the last reference is gone; a new object takes its place so that
    // the fixture ends with a live one.
    object = nullptr;
    EXPECT_TRUE(sound_render(10).empty());
    ASSERT_EQ(dsound_create8(&object), DS_OK);
}

TEST_F(DirectSoundObject, TheVoicesAreTheMonoSourcesLessTheMusicsOrTheSetting) {
    DsCaps caps = {};
    ASSERT_EQ(object->getCaps(&caps), DS_OK);
    // OpenAL Soft's 256 sources: 255 mono, one of them for the music.
    EXPECT_EQ(caps.freeHw3DStaticBuffers, 254u);
    EXPECT_EQ(caps.minSecondarySampleRate, DSBFREQUENCY_MIN);
    EXPECT_EQ(caps.maxSecondarySampleRate, DSBFREQUENCY_MAX);
    // The setting is read at each getCaps, so it takes effect on an object that already exists.
    setenv("VARNOK_SOUND_VOICES", "6", 1);
    ASSERT_EQ(object->getCaps(&caps), DS_OK);
    EXPECT_EQ(caps.freeHw3DStaticBuffers, 6u);
    EXPECT_EQ(object->getCaps(nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundObject, ThePrimaryFormatIsTheMixAndNeedsThePriorityLevel) {
    DsBufferDesc desc = {DSBCAPS_PRIMARYBUFFER, 0, nullptr};
    DirectSoundBuffer8* primary = nullptr;
    ASSERT_EQ(object->createSoundBuffer(&desc, &primary), DS_OK);
    EXPECT_EQ(object->setCooperativeLevel(0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(object->setCooperativeLevel(0, DSSCL_NORMAL), DS_OK);
    DsWaveFormat mono = ds_pcm(11025, 1, 16);
    EXPECT_EQ(primary->setFormat(&mono), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(object->setCooperativeLevel(0, DSSCL_PRIORITY), DS_OK);
    DsWaveFormat floats = mono;
    floats.formatTag = 3;
    // The priority level is now held, so the refusal comes from the format itself.
    EXPECT_EQ(primary->setFormat(&floats), DSERR_BADFORMAT);
    ASSERT_EQ(primary->setFormat(&mono), DS_OK);
    DsWaveFormat now = {};
    ASSERT_EQ(primary->getFormat(&now), DS_OK);
    EXPECT_EQ(now.samplesPerSec, 11025u);
    EXPECT_EQ(now.channels, 1u);
    // The loopback device now renders one channel: frames of 2 bytes.
    std::vector<std::int16_t> block(10, 7);
    EXPECT_EQ(dsound_loopback_render(block.data(), 5), 0);
    EXPECT_EQ(block[5], 7);
    EXPECT_EQ(primary->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The primary was created without DSBCAPS_CTRLVOLUME, and the flag rule holds for it too.
    EXPECT_EQ(primary->setVolume(0), DSERR_CONTROLUNAVAIL);
    void* bytes = nullptr;
    std::uint32_t length = 0;
    EXPECT_EQ(primary->lock(0, 4, &bytes, &length, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    primary->release();
}

TEST(DirectSoundDevice, NoDeviceNoObject) {
    WorkFolder folder;
    unsetenv("VARNOK_SOUND");
    // OpenAL Soft tries just the backends named here, and a name it does not know leaves it none.
    // It must be set before the object is created.
    setenv("ALSOFT_DRIVERS", "none-such", 1);
    DirectSound8* object = nullptr;
    EXPECT_EQ(dsound_create8(&object), DSERR_NODRIVER);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(dsound_create8(nullptr), DSERR_INVALIDPARAM);
}

} // namespace

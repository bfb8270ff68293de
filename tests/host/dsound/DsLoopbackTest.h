#pragma once

// A DirectSound object on the loopback device in a working folder of the
// test's own, and helpers that make buffers on it.

#include "host/dsound/DirectSound8.h"
#include "host/dsound/DirectSoundBuffer8.h"
#include "tests/support/SoundLoopback.h"
#include "tests/support/WorkFolder.h"

#include <cstring>
#include <gtest/gtest.h>

inline DsWaveFormat ds_pcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
    auto block = static_cast<std::uint16_t>(channels * bits / 8);
    return {DS_WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

class DsLoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        sound_loopback_configure();
        ASSERT_EQ(dsound_create8(&object), DS_OK);
        ASSERT_EQ(object->setCooperativeLevel(0, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        if (object != nullptr) {
            EXPECT_EQ(object->release(), 0u);
        }
    }

    // A buffer of bytes bytes in format, filled with fill(i) for sample i
    // (16-bit samples), or null.
    template <typename Fill>
    DirectSoundBuffer8* filled(std::uint32_t flags, const DsWaveFormat& format, std::uint32_t bytes,
                               Fill fill) {
        DsBufferDesc desc = {flags, bytes, &format};
        DirectSoundBuffer8* buffer = nullptr;
        if (ds_failed(object->createSoundBuffer(&desc, &buffer))) {
            return nullptr;
        }
        void* data = nullptr;
        std::uint32_t length = 0;
        buffer->lock(0, bytes, &data, &length, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        auto* samples = static_cast<std::int16_t*>(data);
        for (std::uint32_t i = 0; i < length / 2; ++i) {
            samples[i] = fill(i);
        }
        buffer->unlock(data, length, nullptr, 0);
        return buffer;
    }

    WorkFolder folder;
    DirectSound8* object = nullptr;
};

#pragma once

// A test of the sound layer on the loopback device (tests/support/
// SoundLoopback.h), opened by sys_sound_init in a working folder of its own
// and shut down after the test.

#include "platform/sys_sound_device.h"
#include "platform/sys_sound_sample.h"
#include "tests/support/SoundLoopback.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>

class SoundDeviceTest : public testing::Test {
protected:
    // voices > 0 caps the voice budget (VARNOK_SOUND_VOICES).
    explicit SoundDeviceTest(int voices = 0) : budget(voices) {}
    void SetUp() override {
        sound_loopback_configure(budget);
        ASSERT_EQ(sys_sound_init(), 0);
    }
    void TearDown() override { sys_sound_shutdown(); }

    // A sample of a built sound fixture, or a negative create result.
    static int sample(const char* file, int voices, int is3d) {
        return sys_sound_load_sample(sound_fixture(file).c_str(), voices, is3d);
    }

    WorkFolder folder;
    int budget;
};

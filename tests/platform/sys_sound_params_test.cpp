/*
 * Checks the two conversions from a voice's plain settings to device values: pan to a signed
 * attenuation and pitch to a rate in hertz. Both are called directly with no device open, so
 * tables of inputs and exact results are enough. The random variation is the exception and is
 * checked by its extremes over many draws.
 */
#include "platform/sys_sound_params.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(SoundParams, PanTakesTheTableTowardsEachSide) {
    struct Case {
        float pan;
        int value;
    };
    // The values are odd around the centre: half way to a side gives 600, the full side 10000.
    // Outside -1 to 1, and for NaN, the pan falls back to the centre's 0.
    const Case kCases[] = {
        {-1.0f, -10000}, {1.0f, 10000}, {0.0f, 0},  {-0.5f, -600}, {0.5f, 600},    {0.01f, 0},
        {-0.99f, -3610}, {1.5f, 0},     {-2.0f, 0}, {kNaN, 0},     {kInfinity, 0},
    };
    for (const Case& row : kCases) {
        EXPECT_EQ(sys_sound_pan_value(row.pan), row.value) << row.pan;
    }
}

TEST(SoundParams, FrequencyIsTheBaseTimesThePitchWithinItsRange) {
    struct Case {
        int base;
        float pitch;
        int hz;
    };
    // Results are held to 100 to 100000: 22050 * 0.001 is 22 and becomes 100, while 22050 * 10 is
    // 220500 and becomes 100000.
    const Case kCases[] = {
        {22050, 1.0f, 22050},       {22050, 2.0f, 44100},
        {22050, 0.5f, 11025},       {22050, 1.00001f, 22050}, // truncated
        {22050, 0.001f, 100},       {22050, 10.0f, 100000},
        {22050, kInfinity, 100000}, {22050, 1e30f, 100000},
    };
    for (const Case& row : kCases) {
        EXPECT_EQ(sys_sound_frequency(row.base, row.pitch), row.hz) << row.pitch;
    }
}

TEST(SoundParams, NoPitchVariesTheBaseRateBy2048HzEachWay) {
    // A fixed seed makes the draws repeatable. With 60000 of them, both ends of the 4096 possible
    // offsets turn up.
    std::srand(7);
    int lowest = 1 << 30;
    int highest = 0;
    for (int i = 0; i < 20000; ++i) {
        for (float pitch : {0.0f, -1.0f, kNaN}) {
            int hz = sys_sound_frequency(22050, pitch);
            lowest = std::min(lowest, hz);
            highest = std::max(highest, hz);
        }
    }
    EXPECT_EQ(lowest, 22050 - 2048);
    EXPECT_EQ(highest, 22050 + 2047);
    // Near the bottom of the range the offset is clamped.
    for (int i = 0; i < 1000; ++i) {
        // 500 - 2048 would be negative, so the lower limit of 100 has to catch it.
        EXPECT_GE(sys_sound_frequency(500, 0.0f), 100);
    }
}

} // namespace

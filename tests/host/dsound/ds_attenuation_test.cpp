/*
 * Checks two conversions to hundredths of a decibel, one from a whole step between 0 and 64 and
 * one from a float volume. The steps are compared with fixed rows and with the logarithm they
 * approximate. The volumes include values outside 0 to 1, infinities and NaN.
 */
#include "host/dsound/ds_attenuation.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(DsAttenuation, SixtyFiveStepsInHundredthsOfADecibel) {
    struct Entry {
        int i;
        int attenuation;
    };
    // The last two rows lie outside the table and answer 0, which is full volume.
    static const Entry kEntries[] = {{0, -10000}, {1, -3610}, {2, -3010}, {3, -2660},
                                     {16, -1200}, {32, -600}, {48, -250}, {63, -10},
                                     {64, 0},     {-1, 0},    {65, 0}};
    for (const Entry& row : kEntries) {
        EXPECT_EQ(ds_attenuation_entry(row.i), row.attenuation) << row.i;
    }
    // Every step rounds 2000 log10(i / 64) to the nearest 10 and grows.
    for (int i = 1; i <= DS_ATTENUATION_STEPS; ++i) {
        // For i = 32 this is about -602.06, and the entry -600 lies within 5 of it. The loop
        // leaves out step 0, whose logarithm would be minus infinity.
        double exact = 2000.0 * std::log10(i / 64.0);
        EXPECT_LE(std::abs(ds_attenuation_entry(i) - exact), 5.0) << i;
        EXPECT_EQ(ds_attenuation_entry(i) % 10, 0) << i;
        EXPECT_GT(ds_attenuation_entry(i), ds_attenuation_entry(i - 1)) << i;
    }
}

TEST(DsAttenuation, AVolumeTakesTheStepBelowIt) {
    struct Case {
        float volume;
        int attenuation;
    };
    // 0.999 * 64 is 63.936, where rounding up would give step 64 and an attenuation of 0.
    const Case kCases[] = {
        {0.5f, -600},
        {0.0f, -10000},
        {1.0f, 0},
        {1.5f, 0},     // above full volume stays full
        {0.999f, -10}, // truncated to step 63
        {1.0f / 64.0f, -3610},
        {-0.5f, -10000}, // below 0 is silence, not full volume
        {-1e30f, -10000},
        {std::numeric_limits<float>::quiet_NaN(), -10000},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& row : kCases) {
        EXPECT_EQ(ds_volume_attenuation(row.volume), row.attenuation) << row.volume;
    }
}

} // namespace

/*
 * Checks a frame statistic that keeps its last 64 values in a ring, with their maximum and a
 * running average. A value that reaches the maximum takes its place, and only a smaller value
 * written over the maximum's own slot makes the ring be searched again. The average does not
 * depend on the ring's slots.
 */
#include "world/FrameStatistics.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Sample {
    uint32_t frame;
    float value;
    float maximum; // after the sample
    int maximumIndex;
};

struct MaximumCase {
    const char* name;
    std::vector<Sample> samples;
};

// In the rescan case frame 66 lands in slot 66 & 63 = 2 and replaces the 0.9 there; 0.3 is then
// found in slots 5 and 9, and 9 wins.
const MaximumCase maximum_cases[] = {
    {"a larger value takes over in whatever slot it lands",
     {{10, 0.5f, 0.5f, 10}, {3, 0.7f, 0.7f, 3}, {40, 0.2f, 0.7f, 3}}},
    {"an equal value moves the maximum to its slot", {{5, 0.4f, 0.4f, 5}, {20, 0.4f, 0.4f, 20}}},
    {"a smaller value over another slot leaves the maximum",
     {{2, 0.9f, 0.9f, 2}, {9, 0.3f, 0.9f, 2}, {73, 0.1f, 0.9f, 2}}},
    {"a smaller value over the maximum's slot rescans, the last of equals winning",
     {{5, 0.3f, 0.3f, 5}, {9, 0.3f, 0.3f, 9}, {2, 0.9f, 0.9f, 2}, {66, 0.1f, 0.3f, 9}}},
    {"the frame number wraps into the ring by its low six bits",
     {{0xFFFFFFFFu, 0.6f, 0.6f, 63}, {127, 0.2f, 0.2f, 63}}},
    {"a rescan of a ring of zeros ends on the last slot",
     {{1, 0.25f, 0.25f, 1}, {65, 0.0f, 0.0f, 63}}},
};

TEST(FrameStatistics, MaximumFollowsTheRingOfTheLast64Frames) {
    for (const MaximumCase& row : maximum_cases) {
        SCOPED_TRACE(row.name);
        FrameTimeStatistic statistic;
        for (const Sample& sample : row.samples) {
            statistic.record(sample.value, sample.frame);
            EXPECT_FLOAT_EQ(statistic.ring[sample.frame & 63], sample.value);
            EXPECT_FLOAT_EQ(statistic.maximum, sample.maximum);
            EXPECT_EQ(statistic.maximumIndex, sample.maximumIndex);
        }
    }
}

TEST(FrameStatistics, AverageMovesATenthOfTheWayToEachValue) {
    FrameTimeStatistic statistic;
    statistic.record(1.0f, 0);
    EXPECT_FLOAT_EQ(statistic.average, 0.1f);
    statistic.record(1.0f, 1);
    // 0.1 + (1 - 0.1) / 10 = 0.19, and the zero that follows gives 0.19 - 0.019 = 0.171.
    EXPECT_FLOAT_EQ(statistic.average, 0.19f);
    statistic.record(0.0f, 2);
    EXPECT_FLOAT_EQ(statistic.average, 0.171f);
}

} // namespace

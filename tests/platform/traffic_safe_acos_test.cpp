/*
 * Checks that arguments beyond -1 and 1 give the arc cosine of the nearer limit.
 */
#include "platform/traffic_safe_acos.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(TrafficSafeAcos, ClampsOutsideMinusOneToOne) {
    const float pi = static_cast<float>(M_PI);
    static const struct {
        float x;
        float expected;
    } rows[] = {
        {1.0000001f, 0.0f},      {5.0f, 0.0f},   {1.0f, 0.0f},
        {-1.0000001f, pi},       {-7.0f, pi},    {-1.0f, pi},
        {0.5f, std::acos(0.5f)}, {0.0f, pi / 2},
    };
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(traffic_safe_acos(row.x), row.expected) << "x " << row.x;
    }
    // The sum is a float just above 1, where std::acos itself would return NaN.
    EXPECT_FALSE(std::isnan(traffic_safe_acos(1.0f + 1e-6f)));
}

// The generic object type: its getInfo answers and the health percentage.
#include "world/types/ObjectType.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct HealthRow {
    float health;
    float maximum;
    int32_t percent;
};

// The quotient is an integer while it can be one: a maximum of 0 (0 / 0 for
// a health of 0) answers 0, one past the int range its end.
TEST(ObjectHealth, TheHealthPercentIsAnIntegerForEveryValue) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const float inf = std::numeric_limits<float>::infinity();
    static const HealthRow rows[] = {
        {50.0f, 50.0f, 100},      {25.0f, 50.0f, 50},  {-1.0f, -1.0f, 100},  {0.0f, 0.0f, 0},
        {10.0f, 0.0f, 0},         {1e30f, 1.0f, kMax}, {-1e30f, 1.0f, kMin}, {inf, 1.0f, kMax},
        {std::nanf(""), 1.0f, 0}, {inf, inf, 0},       {2.0f, 1e-38f, kMax},
    };
    for (const HealthRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.health << " / " << row.maximum);
        EXPECT_EQ(world_object_health_percent(row.health, row.maximum), row.percent);
    }
}

} // namespace

/*
 * Checks the mapping from an integer draw to a fraction directly, then the random and square root
 * natives through the script class Systems.
 */
#include "bindings/bind_math.h"

#include "tests/bindings/BindingsTest.h"

#include <cmath>

namespace {

// Draws map onto fractions below 1.0: the largest two draws share the
// largest fraction.
TEST(bind_random_fraction, MapsADrawBelowOne) {
    // The low 15 bits count: 32768 leaves 0, and 0x7fffffff leaves 32767. That top draw is
    // expected as 32766, since 32767 times the factor comes to about 1.0.
    static const struct {
        int draw;
        float fraction;
    } kRows[] = {
        {0, 0.0f},
        {1, 0.00003051851f},
        {16383, 16383 * 0.00003051851f},
        {32766, 32766 * 0.00003051851f},
        {32767, 32766 * 0.00003051851f},
        {32768, 0.0f}, // the low 15 bits only
        {0x7fffffff, 32766 * 0.00003051851f},
    };
    for (const auto& row : kRows) {
        EXPECT_EQ(bind_random_fraction(row.draw), row.fraction) << row.draw;
    }
    EXPECT_LT(bind_random_fraction(32767), 1.0f);
}

using MathNativesTest = BindingsTest;

TEST_F(MathNativesTest, RandomFractionsAndSquareRoots) {
    callOn("Systems", "randomize");
    for (int i = 0; i < 200; ++i) {
        const float r = callOn("Systems", "random").real;
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
    EXPECT_EQ(callOn("Systems", "sqrt", {floatValue(2.0f)}).real, 1.4142135f);
    EXPECT_EQ(callOn("Systems", "sqrt", {floatValue(0.0f)}).real, 0.0f);
    // NaN compares unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(callOn("Systems", "sqrt", {floatValue(-1.0f)}).real));
}

} // namespace

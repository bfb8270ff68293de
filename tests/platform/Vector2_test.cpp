/*
 * Checks the 2D dot and cross products, including the sign of the cross product.
 */
#include "platform/Vector2.h"

#include <gtest/gtest.h>

TEST(Vector2, DotAndCross) {
    static const struct {
        float x1, y1, x2, y2, dot, cross;
    } rows[] = {
        {1, 0, 0, 1, 0, 1},    // counter-clockwise: positive
        {0, 1, 1, 0, 0, -1},   // clockwise: negative
        {2, 3, 4, 5, 23, -2},  //
        {1, 1, -2, -2, -4, 0}, // opposite: no area
    };
    for (const auto& r : rows) {
        // For (2, 3) and (4, 5): dot 8 + 15 = 23, cross 10 - 12 = -2.
        EXPECT_FLOAT_EQ(Vector2::dot(r.x1, r.y1, r.x2, r.y2), r.dot);
        EXPECT_FLOAT_EQ(Vector2::cross(r.x1, r.y1, r.x2, r.y2), r.cross);
    }
}

/*
 * Checks that a float matrix keeps its storage when resized to the same shape, works element by
 * element, and is left empty by a create that fails.
 */
#include "platform/FloatMatrix.h"

#include <gtest/gtest.h>

TEST(FloatMatrix, ResizeReallocatesOnlyOnAChange) {
    FloatMatrix m;
    ASSERT_EQ(m.create(2, 3), 0);
    m.at(1, 2) = 4.5f;
    const float* before = m.data();
    EXPECT_EQ(m.resize(2, 3), 0);
    EXPECT_EQ(m.data(), before);
    EXPECT_EQ(m.at(1, 2), 4.5f);

    // Both shapes have six elements, yet the rows and columns must change.
    EXPECT_EQ(m.resize(3, 2), 0);
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.columns(), 2);
    ASSERT_NE(m.data(), nullptr);
    m.at(2, 1) = 1.0f; // the whole new size is there
    m.destroy();
    EXPECT_EQ(m.data(), nullptr);
    EXPECT_EQ(m.rows(), 0);
}

TEST(FloatMatrix, SubtractAndNegateElementwise) {
    FloatMatrix a;
    FloatMatrix b;
    a.create(2, 2);
    b.create(2, 2);
    for (int i = 0; i < 4; ++i) {
        a.data()[i] = static_cast<float>(i * 3);
        b.data()[i] = static_cast<float>(i);
    }
    EXPECT_EQ(a.subtract(b), 0);
    a.negate();
    for (int i = 0; i < 4; ++i) {
        // Each element is -(3i - i), that is -2i.
        EXPECT_EQ(a.data()[i], static_cast<float>(-2 * i));
    }
    // Four elements as well, but another shape: subtract refuses it and leaves the target
    // unchanged.
    FloatMatrix wrong;
    wrong.create(4, 1);
    EXPECT_EQ(a.subtract(wrong), -1);
    EXPECT_EQ(a.data()[1], -2.0f);
}

TEST(FloatMatrix, ImpossibleDimensionsLeaveItEmpty) {
    FloatMatrix m;
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits.
    static const int kRows[][2] = {{-1, 3}, {3, -1}, {65536, 65536}, {0x7FFFFFFF, 2}};
    for (const auto& row : kRows) {
        // Starts from a filled matrix, so the failed create has old storage to drop.
        m.create(2, 2);
        EXPECT_EQ(m.create(row[0], row[1]), -1);
        EXPECT_EQ(m.data(), nullptr);
        EXPECT_EQ(m.rows() * m.columns(), 0);
    }
}

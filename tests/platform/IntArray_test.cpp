/*
 * Checks that an int array reallocates only when its count changes, refuses impossible counts, and
 * copies a range only if it fits both arrays.
 */
#include "platform/IntArray.h"

#include <gtest/gtest.h>

TEST(IntArray, ResizeReallocatesOnlyOnAChange) {
    IntArray a;
    ASSERT_EQ(a.create(5), 0);
    a[4] = 9;
    const int* before = a.data();
    EXPECT_EQ(a.resize(5), 0);
    EXPECT_EQ(a.data(), before);
    EXPECT_EQ(a[4], 9);
    EXPECT_EQ(a.resize(8), 0);
    EXPECT_EQ(a.count(), 8);
    a[7] = 1;
    a.destroy();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.create(-1), -1);
    // At four bytes each, this many ints take 2^32 bytes.
    EXPECT_EQ(a.create(0x40000000), -1);
}

TEST(IntArray, CopyRangeCopiesInsideBoundsOnly) {
    IntArray source;
    IntArray target;
    source.create(6);
    target.create(6);
    for (int i = 0; i < 6; ++i) {
        source[i] = i + 10;
        target[i] = -1;
    }
    EXPECT_EQ(target.copyRange(source, 2, 3, 1), 0);
    static const int kAfter[] = {-1, 12, 13, 14, -1, -1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(target[i], kAfter[i]) << i;
    }

    struct Row {
        int from, count, to;
    };
    // The third row would read up to index 6 and the fourth would write there, one past the end in
    // both cases.
    static const Row kRefused[] = {{-1, 1, 0}, {0, 1, -1}, {4, 3, 0}, {0, 3, 4}, {0, -1, 0}};
    for (const Row& row : kRefused) {
        EXPECT_EQ(target.copyRange(source, row.from, row.count, row.to), -1);
    }
    EXPECT_EQ(target[0], -1);

    // Overlapping ranges of one array copy as if through a temporary.
    EXPECT_EQ(source.copyRange(source, 0, 4, 2), 0);
    // A plain forward loop would read elements it had just overwritten and end in 10, 11 instead
    // of 12, 13.
    static const int kShifted[] = {10, 11, 10, 11, 12, 13};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(source[i], kShifted[i]) << i;
    }
}

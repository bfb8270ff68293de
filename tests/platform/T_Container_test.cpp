/*
 * Pins down how a stack of raw pointers grows, bounds its reads and fails on underflow. Capacity
 * and count are tracked apart: get sees only the counted elements, however many places are
 * reserved.
 */
#include "platform/T_Container.h"

#include "tests/support/WorkFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

TEST(T_Container, PushGrowsTheCapacityByCountPlusOne) {
    T_Container stack;
    // A full container adds count + 1 places: 0 + 1 = 1, 1 + 2 = 3, 3 + 4 = 7, 7 + 8 = 15.
    static const int kCapacityAfterPush[] = {1, 3, 3, 7, 7, 7, 7, 15, 15};
    int items[9];
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(stack.push(&items[i]), 0);
        EXPECT_EQ(stack.capacity(), kCapacityAfterPush[i]) << "after push " << i + 1;
        EXPECT_EQ(stack.count(), i + 1);
    }
    EXPECT_EQ(stack.get(0), &items[0]);
    EXPECT_EQ(stack.get(8), &items[8]);
    EXPECT_EQ(stack.get(9), nullptr);
    EXPECT_EQ(stack.get(-1), nullptr);
}

TEST(T_Container, ReserveAddsOnlyWhenShortAndPopIsLastInFirstOut) {
    T_Container stack;
    EXPECT_EQ(stack.reserve(4), 0);
    EXPECT_EQ(stack.capacity(), 4);
    EXPECT_EQ(stack.reserve(3), 0);
    EXPECT_EQ(stack.capacity(), 4);
    // The argument is a number of free places, not a total. Only 4 are free, so 6 are added to the
    // capacity of 4, giving 10.
    EXPECT_EQ(stack.reserve(6), 0);
    EXPECT_EQ(stack.capacity(), 10);
    EXPECT_EQ(stack.reserve(-5), 0);
    EXPECT_EQ(stack.capacity(), 10);

    int a = 0;
    int b = 0;
    stack.push(&a);
    stack.push(&b);
    stack.push(nullptr);
    // A stored null counts as an element, so a null from pop does not mean empty.
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_EQ(stack.pop(), &b);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.get(1), nullptr);
    EXPECT_EQ(stack.pop(), &a);
    EXPECT_EQ(stack.count(), 0);
}

TEST(T_Container, PoppingAnEmptyContainerIsFatal) {
    WorkFolder folder("T_Container.underflow");
    T_Container stack;
    EXPECT_EXIT(stack.pop(), testing::ExitedWithCode(255), "System: !T_Container: underflow\n");
    // The death test runs pop in a child process, which leaves its log in the work folder. Binary
    // mode keeps the \r\n from being translated.
    std::ifstream log("error.log", std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(), "!T_Container: underflow\r\n");
}

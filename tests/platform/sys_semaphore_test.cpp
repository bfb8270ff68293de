/*
 * Tests a fixed table of counting semaphores that are addressed by slot number: creating, waiting,
 * releasing, closing and labelling them. The table is shared by the whole process, so the tests
 * close their slots or clear the table, and one first counts the slots already in use. Two tests
 * block a second thread in a wait to see that a release or a close wakes it.
 */
#include "platform/sys_semaphore.h"

#include "tests/support/ThreadFixtures.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

TEST(SysSemaphore, SixtyFifthCreateFailsAndAClosedSlotIsTakenNext) {
    // Static objects of the test program may hold slots already.
    int held = 0;
    for (int i = 0; i < SYS_SEMAPHORE_SLOTS; ++i) {
        // A count of 0 or more marks a slot in use, as a free one answers -1.
        held += sys_semaphore_count(i) >= 0 ? 1 : 0;
    }
    for (int i = held; i < SYS_SEMAPHORE_SLOTS; ++i) {
        EXPECT_GE(sys_semaphore_create(1, 1, 0), 0);
    }
    EXPECT_EQ(sys_semaphore_create(1, 1, 0), -1);
    EXPECT_EQ(sys_semaphore_close(17), 0);
    // Slot 17 is the only free one in a full table, so the new semaphore must land there.
    EXPECT_EQ(sys_semaphore_create(0, 2, 0), 17);
    sys_semaphore_close_all();
    for (int i = 0; i < SYS_SEMAPHORE_SLOTS; ++i) {
        EXPECT_EQ(sys_semaphore_count(i), -1);
    }
}

TEST(SysSemaphore, CountsThatNoSemaphoreCanHaveAreRefused) {
    // A negative start, a maximum of 0, a start above the maximum and a negative maximum.
    static const struct {
        int initial;
        int maximum;
    } kRows[] = {{-1, 1}, {0, 0}, {2, 1}, {0, -5}};
    // Creating and closing one shows which slot comes next; the same number after the refusals
    // proves that they used none up.
    int next = sys_semaphore_create(1, 1, 0);
    sys_semaphore_close(next);
    for (const auto& row : kRows) {
        EXPECT_EQ(sys_semaphore_create(row.initial, row.maximum, 0), -2)
            << row.initial << " of " << row.maximum;
    }
    EXPECT_EQ(sys_semaphore_create(1, 1, 0), next); // nothing was taken
}

TEST(SysSemaphore, FreedAndUnknownSlotsAnswerMinusOne) {
    int slot = sys_semaphore_create(1, 1, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(sys_semaphore_close(slot), 0);
    EXPECT_EQ(sys_semaphore_close(slot), 0); // twice is harmless
    // A freed slot, one below the table and one just past its end must all be refused alike. The
    // name is an empty string, not null, so it can be printed unchecked.
    for (int bad : {slot, -1, SYS_SEMAPHORE_SLOTS}) {
        EXPECT_EQ(sys_semaphore_wait(bad), -1) << bad;
        EXPECT_EQ(sys_semaphore_release(bad), -1) << bad;
        EXPECT_EQ(sys_semaphore_count(bad), -1) << bad;
        EXPECT_STREQ(sys_semaphore_name(bad), "") << bad;
    }
}

TEST(SysSemaphore, CountsUpToTheMaximumAndWaitsAtZero) {
    int slot = sys_semaphore_create(0, 2, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(sys_semaphore_release(slot), 0);
    EXPECT_EQ(sys_semaphore_release(slot), 0);
    EXPECT_EQ(sys_semaphore_release(slot), -2); // at the maximum
    EXPECT_EQ(sys_semaphore_count(slot), 2);    // and the count stays
    EXPECT_EQ(sys_semaphore_wait(slot), 0);
    EXPECT_EQ(sys_semaphore_wait(slot), 0);
    EXPECT_EQ(sys_semaphore_count(slot), 0);

    std::atomic<bool> through{false};
    std::thread waiter([&] {
        EXPECT_EQ(sys_semaphore_wait(slot), 0);
        through = true;
    });
    // Gives the waiter time to get through wrongly. A thread that starts late can only hide such a
    // fault, not make a correct semaphore fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(through.load());
    EXPECT_EQ(sys_semaphore_release(slot), 0);
    waiter.join();
    EXPECT_TRUE(through.load());
    sys_semaphore_close(slot);
}

TEST(SysSemaphore, CloseWakesWaitersEvenWhenTheSlotIsTakenAgain) {
    int slot = sys_semaphore_create(0, 1, 0);
    ASSERT_GE(slot, 0);
    Gate waiting;
    // 99 is not an answer the semaphore calls give here, so it would show that the wait never
    // returned one.
    std::atomic<int> answer{99};
    std::thread waiter([&] {
        waiting.open();
        answer = sys_semaphore_wait(slot);
    });
    waiting.wait();
    // The gate opens just before the wait is entered; the pause covers that gap, so that the close
    // meets a thread already waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sys_semaphore_close(slot), 0);
    // The next tenant of the slot must neither satisfy nor lose the old waiter.
    EXPECT_EQ(sys_semaphore_create(1, 1, 0), slot);
    waiter.join();
    // -2 tells a wait ended by a close from the -1 for a slot that was free at the call. The count
    // of 1 below shows that the old waiter took nothing from the new semaphore.
    EXPECT_EQ(answer.load(), -2);
    EXPECT_EQ(sys_semaphore_count(slot), 1);
    sys_semaphore_close(slot);
}

TEST(SysSemaphore, UserValueOnlyLabelsAPrivateSlot) {
    int unnamed = sys_semaphore_create(1, 1, 0);
    int named = sys_semaphore_create(1, 1, 7);
    ASSERT_GE(named, 0);
    EXPECT_STREQ(sys_semaphore_name(unnamed), "");
    // The label joins the slot number and the user value; a user value of 0 gives no label.
    std::string label = "Norl_Semaphore_" + std::to_string(named) + "_User_7";
    EXPECT_EQ(sys_semaphore_name(named), label);
    // No name reaches the system, where another process could open it.
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/sem." + label));
    sys_semaphore_close(named);
    EXPECT_STREQ(sys_semaphore_name(named), "");
    sys_semaphore_close(unnamed);
}

TEST(SysSemaphore, InitFreesEverySlot) {
    int slot = sys_semaphore_create(1, 1, 3);
    ASSERT_GE(slot, 0);
    sys_semaphore_init();
    for (int i = 0; i < SYS_SEMAPHORE_SLOTS; ++i) {
        EXPECT_EQ(sys_semaphore_count(i), -1);
    }
    // With the whole table free, the lowest slot is handed out first.
    EXPECT_EQ(sys_semaphore_create(1, 1, 0), 0);
    sys_semaphore_close_all();
}

/*
 * Checks the integer tokens that stand in for object pointers. sys_token_of registers an object
 * under a kind, sys_token_get turns the token back into the pointer, and sys_token_drop ends that,
 * after which the token gives null. Each test drops its objects before they go out of scope, since
 * a registration left behind would point to dead memory.
 */
#include "platform/sys_text.h"
#include "platform/sys_token.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(SysToken, SameObjectSameTokenInRange) {
    int object = 0;
    int token = sys_token_of(&object, TOKEN_RESOURCE);
    EXPECT_GE(token, 1);
    EXPECT_LE(token, 0x7FFFFFFF);
    // Asking again for a registered object returns its existing token and doesn't make a second
    // one.
    EXPECT_EQ(sys_token_of(&object, TOKEN_RESOURCE), token);
    EXPECT_EQ(sys_token_get(token, TOKEN_RESOURCE), &object);
    EXPECT_EQ(sys_token_get(token, TOKEN_ANY), &object);
    sys_token_drop(&object);
}

TEST(SysToken, NullForZeroForgedOtherKindAndDropped) {
    int object = 0;
    int token = sys_token_of(&object, TOKEN_CONTACT);
    EXPECT_EQ(sys_token_get(0, TOKEN_CONTACT), nullptr);
    EXPECT_EQ(sys_token_get(-1, TOKEN_CONTACT), nullptr);
    EXPECT_EQ(sys_token_get(token + 1, TOKEN_CONTACT), nullptr);
    // One high bit is flipped and the low bits stay those of a live token, so a lookup that used
    // the low bits alone would wrongly succeed.
    EXPECT_EQ(sys_token_get(token ^ (1 << 25), TOKEN_CONTACT), nullptr);
    EXPECT_EQ(sys_token_get(0x7FFFFFFF, TOKEN_CONTACT), nullptr);
    EXPECT_EQ(sys_token_get(token, TOKEN_RESOURCE), nullptr);
    sys_token_drop(&object);
    EXPECT_EQ(sys_token_get(token, TOKEN_CONTACT), nullptr);
    sys_token_drop(&object); // twice is harmless
    EXPECT_EQ(sys_token_of(nullptr, TOKEN_CONTACT), 0);
}

TEST(SysToken, AReusedSlotNeverAnswersToAnOldToken) {
    int first = 0;
    int second = 0;
    std::vector<int> old;
    for (int round = 0; round < 3000; ++round) {
        // Alternating between two objects makes each registration differ from the one just
        // dropped.
        int* object = (round % 2) ? &first : &second;
        int token = sys_token_of(object, TOKEN_OTHER);
        ASSERT_NE(token, 0);
        for (int stale : old) {
            ASSERT_NE(stale, token);
        }
        // Keeps the tokens of the first 64 rounds only, which bounds the inner loop while still
        // comparing them with all later rounds.
        if (old.size() < 64) {
            old.push_back(token);
        }
        sys_token_drop(object);
        EXPECT_EQ(sys_token_get(token, TOKEN_OTHER), nullptr);
    }
}

TEST(SysToken, SafeFromManyThreads) {
    constexpr int kThreads = 8;
    constexpr int kObjects = 500;
    // The threads only count their failures, and the check is made once after all have joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&failures] {
            // Full size from the start: the addresses of the elements are registered, so the
            // vector must not grow and move them.
            std::vector<int> objects(kObjects);
            std::vector<int> tokens(kObjects);
            for (int i = 0; i < kObjects; ++i) {
                tokens[i] = sys_token_of(&objects[i], TOKEN_NATIVE);
            }
            for (int i = 0; i < kObjects; ++i) {
                if (sys_token_get(tokens[i], TOKEN_NATIVE) != &objects[i]) {
                    ++failures;
                }
                sys_token_drop(&objects[i]);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

TEST(SysToken, TokenTextRoundTripFindsTheObject) {
    // Object ids travel in texts written "0x%x" and read back with "%d".
    int object = 0;
    int token = sys_token_of(&object, TOKEN_INSTANCE);
    char text[32];
    sys_sprintf(text, "id 0x%x", static_cast<unsigned>(token));
    int read = 0;
    // "%d" also reads hexadecimal after "0x", so a token of 31 is written as "id 0x1f" and read
    // back as 31.
    ASSERT_EQ(sys_sscanf(text, "id %d", &read), 1);
    EXPECT_EQ(read, token);
    EXPECT_EQ(sys_token_get(read, TOKEN_INSTANCE), &object);
    sys_token_drop(&object);
    EXPECT_EQ(sys_token_get(read, TOKEN_INSTANCE), nullptr);
}

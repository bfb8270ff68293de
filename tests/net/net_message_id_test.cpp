/*
 * Checks the arithmetic of message ids that wrap from 0xFFFC to 1: the next id, whether an
 * incoming id is new, and whether an acknowledgement covers an id.
 */
#include "net/net_message_id.h"

#include <gtest/gtest.h>

TEST(NetMessageId, IdsRunFromOneToFFFCAndAgain) {
    EXPECT_EQ(net_next_message_id(0), 1);
    EXPECT_EQ(net_next_message_id(1), 2);
    EXPECT_EQ(net_next_message_id(0xFFFB), 0xFFFC);
    EXPECT_EQ(net_next_message_id(0xFFFC), 1);
}

TEST(NetMessageId, TheIncomingWindow) {
    struct Row {
        std::uint16_t id;
        std::uint16_t lastAccepted;
        bool isNew;
    };
    // Half the id range decides: from 0, 32767 is ahead and 32768 already counts as old.
    const Row rows[] = {
        {1, 0, true},      {32767, 0, true},        {32768, 0, false},       {0xFFFC, 0, false},
        {1, 0xFFFC, true}, {0xFFFC, 0xFFFC, false}, {0xFFFB, 0xFFFC, false}, {5, 4, true},
        {4, 4, false},     {3, 4, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(net_message_id_is_new(row.id, row.lastAccepted), row.isNew)
            << row.id << " after " << row.lastAccepted;
    }
}

TEST(NetMessageId, AnAcknowledgementCoversTheIdsUpToIt) {
    struct Row {
        std::uint16_t id;
        std::uint16_t upTo;
        bool covered;
    };
    // 40000 counts as before 7: going on through the wrap, 7 is about 25500 ids away. From 30000
    // it is about 35500, more than half the range, so that one is not covered.
    const Row rows[] = {
        {7, 7, true},       {6, 7, true},      {8, 7, false},
        {1, 0xFFFC, false}, {0xFFFC, 1, true}, {0xFFFC, 0xFFFC, true},
        {1, 32767, true},   {40000, 7, true},  {30000, 7, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(net_message_id_covered(row.id, row.upTo), row.covered)
            << row.id << " up to " << row.upTo;
    }
}

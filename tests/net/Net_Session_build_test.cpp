/*
 * Builds packets with real sessions and compares them with exact bytes or with the node blocks
 * parsed back out of them. A test sets up a TestSession, adds nodes or delivers a stored peer
 * packet, then calls buildPacket, often several times. Order matters, because each build takes the
 * next sequence number and a delivered acknowledgement refers to a packet by that number. The
 * later tests follow a create record or message from build to build until it is acknowledged, and
 * check what is carried over when the capacity runs out.
 */
#include "net/Net_Session.h"

#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "tests/net/NetFixtures.h"

#include <gtest/gtest.h>
#include <string>

using namespace net_test;

namespace {

// The user mask starts empty. Callers pass the element straight to queueMessage and do not delete
// it afterwards.
Net_QEData* data_element(const std::string& text) {
    auto* element = new Net_QEData(static_cast<int>(text.size()), Net_UserMask::none());
    element->write(text.data(), static_cast<int>(text.size()));
    return element;
}

// A byte message, create info and a base element, as messages.bin holds them.
void queue_three_messages(Net_Node* node) {
    // The order is fixed by messages.bin, which is compared byte for byte, so swapping two of
    // these calls fails both rows that use them.
    node->queueMessage(data_element("abc"));
    auto* info = new Net_QECreateInfo(2, Net_UserMask::none());
    info->write("xy", 2);
    node->queueMessage(info);
    node->queueMessage(new Net_QueueElement);
}

Bytes build(Net_Session& session, int capacity = 10000) {
    // The packet is not deleted here, because the session keeps it in its sent list to match
    // acknowledgements against later.
    return bytes_of(session.buildPacket(Net_UserMask::all(), capacity));
}

} // namespace

TEST(Net_SessionBuild, ASessionWithoutUsersBuildsTheFourteenBytePacket) {
    TestSession me(kMe);
    const Bytes expected = {0xef, 0xcd, 0xab, 0x00, 0x01, 0x00, 0x00,
                            0x00, 0x04, 0x00, 0x00, 0x00, 0x27, 0xbf};
    EXPECT_EQ(build(me.session), expected);
    EXPECT_EQ(wire("empty_packet.bin"), expected);
    // One byte less than the smallest packet gives null, not a shortened packet.
    EXPECT_EQ(me.session.buildPacket(Net_UserMask::all(), 13), nullptr);
}

TEST(Net_SessionBuild, RecipientsAreCutToSlotsHoldingUsersAndNumbersStartAtOne) {
    TestSession me(kMe, {kPeer, kThird});
    Net_Packet* first = me.session.buildPacket(Net_UserMask::all(), 10000);
    // all() asks for every slot, but only bits 1 and 2 survive: slot 0 is the session's own user
    // and slots 3 to 31 are empty.
    EXPECT_EQ(first->recipients(), Net_UserMask(0b110));
    EXPECT_EQ(first->sequence(), 1u);
    EXPECT_EQ(first->acknowledged(), Net_UserMask::none());
    Net_Packet* second = me.session.buildPacket(Net_UserMask::of(2), 10000);
    EXPECT_EQ(second->recipients(), Net_UserMask::of(2));
    EXPECT_EQ(second->sequence(), 2u);
    // The sent list runs from newest to oldest, so packet 2 is its head and links to packet 1.
    EXPECT_EQ(me.session.sentPackets(), second);
    EXPECT_EQ(second->nextSent(), first);
}

// Each row: what a session of user ME builds after the setup, against what
// the independent encoder wrote.
TEST(Net_SessionBuild, PacketsMatchTheEncoderByteForByte) {
    // The setup lambdas capture nothing, which lets them convert to a plain function pointer. Each
    // runs on a fresh session, so no row depends on the one before.
    struct Row {
        const char* file;
        void (*setup)(TestSession& me);
    };
    const Row rows[] = {
        {"ack_of_7.bin",
         [](TestSession& me) {
             // The user needs its slot before the delivery, since packets from senders without one
             // are ignored and would leave nothing to acknowledge.
             me.session.insertUser(kPeer);
             deliver(me.session, wire("peer_seq7.bin"));
         }},
        {"two_acks.bin",
         [](TestSession& me) {
             me.session.insertUser(kPeer);
             me.session.insertUser(kThird);
             deliver(me.session, wire("peer_seq7.bin"));
             deliver(me.session, wire("third_seq3.bin"));
         }},
        {"node_removed.bin",
         [](TestSession& me) {
             me.session.insertUser(kPeer);
             Net_NodePtr node(me.add(new Net_Node));
             node->remove();
         }},
        {"create_records.bin",
         [](TestSession& me) {
             me.session.insertUser(kPeer);
             Net_Node* first = me.add(new Net_Node);
             me.add(new Net_RootNode);
             me.add(new Net_Node, first);
         }},
        {"messages.bin",
         [](TestSession& me) {
             me.session.insertUser(kPeer);
             Net_Node* node = me.add(new Net_Node);
             queue_three_messages(node);
         }},
        {"messages_again.bin",
         [](TestSession& me) {
             me.session.insertUser(kPeer);
             Net_Node* node = me.add(new Net_Node);
             queue_three_messages(node);
             // This build becomes packet 1, the one the delivered acknowledgement answers. The
             // message "d" is queued after that, so the final build shows what follows an
             // acknowledged list.
             EXPECT_EQ(build(me.session), wire("messages.bin"));
             deliver(me.session, wire("peer_ack_for_me.bin"));
             node->queueMessage(data_element("d"));
         }},
    };
    for (const Row& row : rows) {
        TestSession me(kMe);
        row.setup(me);
        Bytes expected = wire(row.file);
        // Stops the whole test at a fixture without bytes, before the comparison.
        ASSERT_FALSE(expected.empty()) << row.file;
        EXPECT_EQ(build(me.session), expected) << row.file;
    }
}

TEST(Net_SessionBuild, ANodeWithNothingPendingWritesNoBlock) {
    TestSession me(kMe, {kPeer});
    me.add(new Net_Node);
    build(me.session); // its create record
    // The acknowledgement has to follow the build. Delivered first, it would match no sent packet
    // and the create record would still be due.
    deliver(me.session, wire("peer_ack_for_me.bin"));
    Bytes again = build(me.session);
    EXPECT_TRUE(node_blocks(again).empty());
}

TEST(Net_SessionBuild, CreateRecordsOfAThousandNodesFillSuccessivePacketsRoundRobin) {
    TestSession me(kMe, {kPeer});
    for (int i = 0; i < 1000; ++i) {
        me.add(new Net_Node);
    }
    // Local ids run from 1 to 1000, so entry 0 stays unused.
    std::vector<int> writes(1001, 0);
    std::uint32_t expectedFirst = 1;
    for (int packet = 0; packet < 5; ++packet) {
        Bytes bytes = build(me.session);
        ASSERT_LE(bytes.size(), 10000u);
        std::vector<BlockInfo> blocks = node_blocks(bytes);
        ASSERT_FALSE(blocks.empty());
        // Each packet begins with the record that did not fit the one before.
        EXPECT_EQ(blocks.front().local, expectedFirst) << packet;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].code, 0xFFFF);
            EXPECT_EQ(blocks[i].owner, kMe);
            if (i > 0) {
                // The ring wraps from the last id to the first: 999 % 1000 + 1 is 1000, and 1000 %
                // 1000 + 1 is 1.
                EXPECT_EQ(blocks[i].local, blocks[i - 1].local % 1000 + 1);
            }
            ++writes[blocks[i].local];
        }
        // The next record would not have fitted: a block needs its length,
        // a name, the code and key and the parent's name with room 10 left.
        EXPECT_GT(bytes.size() + 24, 10000u);
        expectedFirst = blocks.back().local % 1000 + 1;
    }
    for (int local = 1; local <= 1000; ++local) {
        // At 22 bytes a record about 453 fit in one packet, so five packets carry some 2265
        // records for 1000 nodes.
        EXPECT_GE(writes[local], 2) << local; // five packets cover the ring twice
    }
}

TEST(Net_SessionBuild, ALaterUserGetsEveryCreateRecordOnceAcknowledgedNeverAgain) {
    TestSession me(kMe, {kPeer});
    TestSession third(kThird, {kMe});
    me.add(new Net_Node);
    me.add(new Net_Node);
    EXPECT_EQ(node_blocks(build(me.session)).size(), 2u);
    deliver(me.session, wire("peer_ack_for_me.bin")); // PEER has packet 1
    EXPECT_TRUE(node_blocks(build(me.session)).empty());

    // The new slot makes both records due again, although the first peer has already acknowledged
    // them.
    me.session.insertUser(kThird);
    Bytes forThird = build(me.session);
    EXPECT_EQ(node_blocks(forThird).size(), 2u);
    deliver(third.session, forThird);
    deliver(me.session, build(third.session)); // its acknowledgement
    EXPECT_TRUE(node_blocks(build(me.session)).empty());
    EXPECT_EQ(me.session.nodeByKey(1)->createNeededFor(), Net_UserMask::none());
    // Three entries are in use: the root and the two received nodes.
    EXPECT_EQ(third.session.nodeTable().capacity() - third.session.nodeTable().freeCount(), 3);
}

TEST(Net_SessionBuild, AnElementThatDoesNotFitWaitsForTheNextPacket) {
    TestSession me(kMe, {kPeer});
    Net_Node* node = me.add(new Net_Node);
    // Its purpose here is to queue an acknowledgement for the peer, which enlarges the session
    // block of the next packet.
    deliver(me.session, wire("peer_ack_for_me.bin")); // nothing of ours yet
    node->queueMessage(data_element(std::string(60, 'a')));
    node->queueMessage(data_element("b"));
    // The header (8), the session block with its acknowledgement (17) and the
    // create record (22) leave no room for the first element (66 bytes).
    Bytes small = build(me.session, 90);
    std::vector<BlockInfo> blocks = node_blocks(small);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].code, 0xFFFF);
    Bytes next = build(me.session);
    blocks = node_blocks(next);
    // The create record is written again because the peer has not acknowledged it, which puts the
    // message list in the second block.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].code, 1); // the list begins with the waiting element
}

/*
 * Feeds stored datagrams to a session and checks what each one changes: the node table, the
 * incoming queues, the queued acknowledgements, the log and the malformed counter. The result of a
 * delivery is 0 for a packet that was processed or ignored, -1 for a checksum error and -2 for a
 * malformed one. As 0 covers two outcomes, the tests look at the session's state too. Within a
 * test the deliveries build on each other, since later packets refer to nodes that earlier ones
 * created or left waiting.
 */
#include "net/Net_Session.h"

#include "net/Net_Node.h"
#include "net/Net_OobMessage.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/net_log.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace net_test;

namespace {

// Slot 0 belongs to the local user, so kPeer, named first in each test here, gets slot 1.
constexpr int kPeerSlot = 1;

int node_count(const Net_Session& session) {
    // The root takes an entry too, so a fresh session counts 1.
    return session.nodeTable().capacity() - session.nodeTable().freeCount();
}

int key_of(int slot, int local) {
    // The slot sits above 26 bits of local id: slot 1 with local id 5 gives 67108864 + 5 =
    // 67108869. A local id of 2^26 or more would run into the slot bits. Own nodes have slot 0, so
    // their key is the local id itself.
    return (slot << 26) | local;
}

std::string text_of(const Net_QueueElement* element) {
    // The cast is valid only for elements of type 2, which the caller below checks first.
    const auto* data = static_cast<const Net_QEData*>(element);
    return std::string(reinterpret_cast<const char*>(data->data()),
                       static_cast<std::size_t>(data->size()));
}

// The data messages of a node's incoming queue, as texts, in order.
std::vector<std::string> incoming_texts(Net_Node* node) {
    std::vector<std::string> texts;
    // Walks the queue without popping, so a later call sees the earlier messages again. Other
    // entries, such as the type 3 notices about new child nodes, are passed over.
    for (const Net_QueueElement* e = node->incoming().first(); e != nullptr; e = e->next()) {
        if (e->typeId() == 2) {
            texts.push_back(text_of(e));
        }
    }
    return texts;
}

} // namespace

TEST(Net_SessionParse, PacketsOfThisMachineOrOfSendersWithoutASlotAreIgnored) {
    TestSession me(kMe, {kPeer});
    for (const char* file : {"own_create.bin", "stranger_create.bin"}) {
        // An ignored packet also returns 0, so the node count and the empty acknowledgement queue
        // are what prove that it had no effect.
        EXPECT_EQ(deliver(me.session, wire(file)), 0) << file;
        EXPECT_EQ(node_count(me.session), 1) << file;
        EXPECT_TRUE(me.session.outgoingMessages().isEmpty()) << file; // no acknowledgement
    }
    EXPECT_EQ(me.session.malformedPackets(), 0u);
}

TEST(Net_SessionParse, AnAcknowledgementIsQueuedForTheSenderAlone) {
    TestSession me(kMe, {kPeer, kThird});
    deliver(me.session, wire("peer_seq7.bin"));
    ASSERT_EQ(me.session.outgoingMessages().count(), 1);
    const auto* ack = static_cast<const Net_QEData*>(me.session.outgoingMessages().first());
    EXPECT_EQ(ack->pendingUsers(), Net_UserMask::of(kPeerSlot));
    const std::uint8_t expected[9] = {1, 7, 0, 0, 0, 0x56, 0x34, 0x12, 0x00};
    ASSERT_EQ(ack->size(), 9);
    EXPECT_EQ(std::memcmp(ack->data(), expected, 9), 0);
    // The element has room for 10 bytes but holds 9, so the size, not the capacity, gives the
    // length of the message.
    EXPECT_EQ(ack->capacity(), 10);
}

TEST(Net_SessionParse, OutOfBandPacketsEnterASixteenSlotRing) {
    TestSession me(kMe, {kPeer});
    // One more than the ring holds. The second payload byte carries the loop number, so the order
    // can be checked when the messages are taken out.
    for (int i = 0; i < 17; ++i) {
        Net_OobMessage message(256);
        const std::uint8_t payload[3] = {1, static_cast<std::uint8_t>(i), 0};
        message.append(payload, 3);
        // Even numbers come from a user with a slot and odd ones from a stranger. Both are stored,
        // and senderKnown() tells them apart.
        message.setSenderId(i % 2 == 0 ? kPeer : kStranger);
        // The caller owns a packet made by toPacket, unlike one from buildPacket, which the
        // session keeps.
        std::unique_ptr<Net_Packet> packet(message.toPacket());
        EXPECT_EQ(deliver(me.session, bytes_of(packet.get())), 0);
    }
    // The seventeenth replaced the first.
    for (int i = 1; i < 17; ++i) {
        // takeOob hands over the oldest message first, and the caller must delete it. Message 0
        // was overwritten, so the numbers run from 1 to 16.
        std::unique_ptr<Net_OobMessage> taken(me.session.takeOob());
        ASSERT_NE(taken, nullptr) << i;
        EXPECT_EQ(taken->payload()[1], i);
        EXPECT_EQ(taken->length(), 5); // the payload and the checksum's bytes
        EXPECT_EQ(taken->senderId(), i % 2 == 0 ? kPeer : kStranger);
        EXPECT_EQ(taken->senderKnown(), i % 2 == 0);
        EXPECT_EQ(taken->address().ip(), 0x7F000001u);
        EXPECT_EQ(taken->address().port(), 12345);
    }
    EXPECT_EQ(me.session.takeOob(), nullptr);
    EXPECT_TRUE(me.session.outgoingMessages().isEmpty());
}

TEST(Net_SessionParse, ACreateRecordMakesARemoteNodeLinkedOnceItsParentIsKnown) {
    TestSession me(kMe, {kPeer});
    // The capture starts after the session exists, because the constructor logs the user's id and
    // that text would otherwise appear in the comparison below.
    LogCapture log(kNetLogChannel);
    deliver(me.session, wire("peer_create_child.bin")); // 5, whose parent 4 is unknown
    Net_Node* child = me.session.nodeByKey(key_of(kPeerSlot, 5));
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isRemote());
    EXPECT_EQ(child->id(), key_of(kPeerSlot, 5));
    EXPECT_TRUE(child->hasPendingParent());
    EXPECT_EQ(child->parent(), nullptr);

    deliver(me.session, wire("peer_create_parent.bin")); // 4, a root node under the root
    Net_Node* parent = me.session.nodeByKey(key_of(kPeerSlot, 4));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->createKey(), 2);
    EXPECT_EQ(parent->parent(), me.root.get());
    ASSERT_EQ(me.root->incoming().count(), 1);
    EXPECT_EQ(me.root->incoming().first()->typeId(), 3);
    EXPECT_EQ(static_cast<Net_QENewNode*>(me.root->incoming().first())->node(), parent);
    EXPECT_EQ(child->parent(), nullptr); // until its next block

    // Knowing the parent is not enough: the link is made when a block for the child itself
    // arrives. Linking is also what puts the type 3 notice in the parent's queue.
    deliver(me.session, wire("peer_child_message.bin"));
    EXPECT_EQ(child->parent(), parent);
    EXPECT_FALSE(child->hasPendingParent());
    EXPECT_EQ(incoming_texts(child), std::vector<std::string>{"hi"});
    ASSERT_EQ(parent->incoming().count(), 1);
    EXPECT_EQ(parent->incoming().first()->typeId(), 3);

    deliver(me.session, wire("peer_create_again.bin")); // a duplicate of 4
    EXPECT_EQ(me.session.nodeByKey(key_of(kPeerSlot, 4)), parent);
    EXPECT_EQ(parent->createKey(), 2);
    // The root, 4 and 5: the duplicate neither replaced node 4 nor added another.
    EXPECT_EQ(node_count(me.session), 3);

    deliver(me.session, wire("peer_create_key7.bin"));
    // No node can be made for create key 7, so the record leaves nothing in the table.
    EXPECT_EQ(me.session.nodeByKey(key_of(kPeerSlot, 9)), nullptr);
    EXPECT_EQ(log.take(), "Hianyzik a Net_Node::Create metodusbol a 7. kulcs!\r\n");

    Net_Node* found = me.session.findNode(kPeer, 5);
    EXPECT_EQ(found, child);
    // findNode returns the node with a reference that the caller must release, while nodeByKey
    // adds none.
    found->release();
    EXPECT_EQ(me.session.findNode(kStranger, 5), nullptr);
}

TEST(Net_SessionParse, ParentsThatWouldCloseALoopStayPending) {
    TestSession me(kMe, {kPeer});
    deliver(me.session, wire("peer_loop_1.bin")); // 10 under 11; 12 under itself
    deliver(me.session, wire("peer_loop_2.bin")); // 11 under 10
    // Node 10 tries its parent again here. Node 11 is known by now but already hangs below 10, so
    // the link is refused. Node 12 names itself and can never be linked.
    deliver(me.session, wire("peer_loop_3.bin")); // blocks of 10 and 12
    Net_Node* ten = me.session.nodeByKey(key_of(kPeerSlot, 10));
    Net_Node* eleven = me.session.nodeByKey(key_of(kPeerSlot, 11));
    Net_Node* twelve = me.session.nodeByKey(key_of(kPeerSlot, 12));
    ASSERT_NE(ten, nullptr);
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(eleven->parent(), ten);
    EXPECT_EQ(ten->parent(), nullptr);
    EXPECT_TRUE(ten->hasPendingParent());
    EXPECT_EQ(twelve->parent(), nullptr);
    EXPECT_TRUE(twelve->hasPendingParent());
    // Their messages still arrive.
    EXPECT_EQ(incoming_texts(ten), std::vector<std::string>{"a"});
    EXPECT_EQ(incoming_texts(twelve), std::vector<std::string>{"b"});
}

TEST(Net_SessionParse, AnUnknownTypeInAReceivedListSkipsTheRestOfItsBlock) {
    TestSession me(kMe, {kPeer});
    LogCapture log(kNetLogChannel);
    deliver(me.session, wire("peer_unknown_type.bin"));
    Net_Node* node = me.session.nodeByKey(key_of(kPeerSlot, 6));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(incoming_texts(node), std::vector<std::string>{"x"});
    EXPECT_EQ(log.take(), "Hiba! Hibas uzenet tipus a bejovo sorban! 7\r\n");
    // The number stays at 1 because the skipped entries were not accepted, so they can still
    // arrive in a later packet.
    EXPECT_EQ(node->incoming().lastAccepted(), 1);
    // Ids 1, 3 and 4 later: 1 is seen, 3 and 4 are new.
    deliver(me.session, wire("peer_repeats.bin"));
    // With 1 as the last accepted id, 1 is dropped as seen while 3 and 4 are taken. The missing 2
    // does not hold them up.
    EXPECT_EQ(incoming_texts(node), (std::vector<std::string>{"x", "y", "z"}));
}

// Malformed datagrams, each an edit of base.bin, through the receive entry.
// Each is dropped whole and counted: no node, queue or sent packet changes.
TEST(Net_SessionParse, GarbageIsDroppedWholeAndCounted) {
    const char* const rows[] = {
        "garbage_1_byte.bin",
        "garbage_6_bytes.bin",
        "garbage_13_bytes.bin",
        "garbage_session_past_checksum.bin",
        "garbage_session_message_past.bin",
        "garbage_block_length_0.bin",
        "garbage_block_length_9.bin",
        "garbage_block_past_checksum.bin",
        "garbage_last_block_short.bin",
        "garbage_message_past.bin",
        "garbage_create_past.bin",
        "garbage_local_id_2_26.bin",
        "garbage_parent_local_id_2_26.bin",
        "garbage_sender_0.bin",
        "garbage_sender_bit31.bin",
        "garbage_oob_sender_0.bin",
    };
    TestSession me(kMe, {kPeer});
    Net_Node* own = me.add(new Net_Node);
    // Packet 1 is sent before the loop so that there is something to disturb: base.bin
    // acknowledges it, and an edited copy must not.
    me.session.buildPacket(Net_UserMask::all(), 10000);
    std::uint32_t counted = 0;
    for (const char* file : rows) {
        Bytes bytes = wire(file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(deliver(me.session, bytes), -2) << file;
        EXPECT_EQ(me.session.malformedPackets(), ++counted) << file;
        // The root and the session's own node.
        EXPECT_EQ(node_count(me.session), 2) << file;
        EXPECT_TRUE(me.session.outgoingMessages().isEmpty()) << file;
        EXPECT_EQ(me.session.sentPackets()->acknowledged(), Net_UserMask::none()) << file;
        EXPECT_TRUE(me.root->incoming().isEmpty()) << file;
        EXPECT_EQ(own->createNeededFor(), Net_UserMask::of(kPeerSlot)) << file;
        // One row is an out-of-band packet, which has to be rejected before it enters the ring.
        EXPECT_EQ(me.session.takeOob(), nullptr) << file;
    }
    // The packet they were made from is sound: it acknowledges packet 1,
    // creates node 20 and gives it a message.
    EXPECT_EQ(deliver(me.session, wire("base.bin")), 0);
    EXPECT_EQ(me.session.malformedPackets(), counted);
    EXPECT_EQ(me.session.sentPackets()->acknowledged(), Net_UserMask::of(kPeerSlot));
    Net_Node* twenty = me.session.nodeByKey(key_of(kPeerSlot, 20));
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(incoming_texts(twenty), std::vector<std::string>{"data"});
}

TEST(Net_SessionParse, AChangedByteIsACrcError) {
    TestSession me(kMe, {kPeer});
    LogCapture log(kNetLogChannel);
    Bytes bytes = wire("peer_create_parent.bin");
    // Flips one bit and leaves the checksum as it was, so the two no longer agree.
    bytes[12] ^= 0x40;
    EXPECT_EQ(deliver(me.session, bytes), -1);
    EXPECT_EQ(log.take(), "Hiba! CRC error!\r\n");
    EXPECT_EQ(node_count(me.session), 1);
    // A checksum error has its own result and is not added to the malformed counter.
    EXPECT_EQ(me.session.malformedPackets(), 0u);
}

TEST(Net_SessionParse, ASessionMessageShorterThanItsKindNeedsIsIgnored) {
    TestSession me(kMe, {kPeer});
    me.session.buildPacket(Net_UserMask::all(), 10000);
    // The packet itself is well formed, so it returns 0 and is acknowledged. Only the short
    // message inside it has no effect, and packet 1 still waits for the peer.
    EXPECT_EQ(deliver(me.session, wire("peer_short_ack.bin")), 0);
    EXPECT_EQ(me.session.malformedPackets(), 0u);
    EXPECT_EQ(me.session.sentPackets()->acknowledged(), Net_UserMask::none());
    EXPECT_EQ(me.session.sentPackets()->recipients(), Net_UserMask::of(kPeerSlot));
    EXPECT_EQ(me.session.outgoingMessages().count(), 1); // our acknowledgement of it
}

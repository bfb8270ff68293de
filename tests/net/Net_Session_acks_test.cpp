#include "net/Net_Session.h"

#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "tests/net/NetFixtures.h"

#include <gtest/gtest.h>

using namespace net_test;

namespace {

constexpr int kPeerSlot = 1;
constexpr int kThirdSlot = 2;

Net_Packet* sent_with(Net_Session& session, std::uint32_t number) {
    for (Net_Packet* packet = session.sentPackets(); packet != nullptr;
         packet = packet->nextSent()) {
        if (packet->sequence() == number) {
            return packet;
        }
    }
    return nullptr;
}

Bytes build(Net_Session& session) {
    return bytes_of(session.buildPacket(Net_UserMask::all(), 10000));
}

} // namespace

TEST(Net_SessionAcks, APacketAcknowledgedByOneOfTwoWaitsForTheOther) {
    // Row: how the second recipient answers, and whether packet 1 is gone.
    struct Row {
        bool answersLaterPacket;
    };
    for (Row row : {Row{false}, Row{true}}) {
        TestSession me(kMe, {kPeer, kThird});
        TestSession peer(kPeer, {kMe, kThird});
        TestSession third(kThird, {kMe, kPeer});
        Bytes first = build(me.session);
        deliver(peer.session, first);
        deliver(me.session, build(peer.session));
        build(me.session); // runs the acknowledgement pass
        ASSERT_NE(sent_with(me.session, 1), nullptr);
        EXPECT_EQ(sent_with(me.session, 1)->recipients(), Net_UserMask::of(kThirdSlot));

        Bytes third_hears = row.answersLaterPacket ? build(me.session) : first;
        deliver(third.session, third_hears);
        deliver(me.session, build(third.session));
        build(me.session);
        EXPECT_EQ(sent_with(me.session, 1), nullptr) << row.answersLaterPacket;
    }
}

TEST(Net_SessionAcks, ASessionMessageForOneUserLeavesWithAnyPacketThatCarriedIt) {
    // Row: which of the two packets that carried it is acknowledged first.
    for (std::uint32_t answered : {1u, 2u}) {
        TestSession me(kMe, {kPeer});
        deliver(me.session, wire("peer_seq7.bin")); // our acknowledgement of it waits
        ASSERT_EQ(me.session.outgoingMessages().count(), 1);
        build(me.session); // 1
        build(me.session); // 2
        // PEER acknowledges one of them, in the form that names us.
        TestSession peer(kPeer, {kMe});
        Bytes ours = bytes_of(sent_with(me.session, answered));
        deliver(peer.session, ours);
        deliver(me.session, build(peer.session));
        build(me.session);
        // Only the acknowledgement of PEER's packet just answered is left.
        ASSERT_EQ(me.session.outgoingMessages().count(), 1) << answered;
        const auto* left = static_cast<const Net_QEData*>(me.session.outgoingMessages().first());
        EXPECT_EQ(left->data()[1], 1) << answered; // PEER's packet 1
    }
}

// A peer's answer to a third machine's packet k reads, in the short form,
// as an answer to our packet k: content that never reached that peer would
// count as delivered. Our acknowledgements name the user they answer.
TEST(Net_SessionAcks, OnlyAcknowledgementsAddressedToUsOrUnaddressedCount) {
    struct Row {
        const char* file;
        bool counts;
    };
    const Row rows[] = {
        {"peer_ack_short_form.bin", true}, // the form of a peer that names nobody
        {"peer_ack_for_third.bin", false},
        {"peer_ack_for_me.bin", true},
    };
    for (const Row& row : rows) {
        TestSession me(kMe, {kPeer, kThird});
        me.add(new Net_Node);
        build(me.session); // packet 1, lost on its way to PEER
        deliver(me.session, wire(row.file));
        EXPECT_EQ(sent_with(me.session, 1)->acknowledged().has(kPeerSlot), row.counts) << row.file;
        build(me.session);
        EXPECT_EQ(me.session.nodeByKey(1)->createNeededFor().has(kPeerSlot), !row.counts)
            << row.file;
    }
}

TEST(Net_SessionAcks, AnAcknowledgementStrikesTheAnsweringUserFromOlderPackets) {
    TestSession me(kMe, {kPeer, kThird});
    TestSession peer(kPeer, {kMe, kThird});
    build(me.session);                // 1: lost
    Bytes second = build(me.session); // 2
    deliver(peer.session, second);
    deliver(me.session, build(peer.session));
    Net_Packet* first = sent_with(me.session, 1);
    EXPECT_EQ(first->recipients(), Net_UserMask::of(kThirdSlot));
    EXPECT_EQ(first->acknowledged(), Net_UserMask::none());
    EXPECT_EQ(sent_with(me.session, 2)->acknowledged(), Net_UserMask::of(kPeerSlot));
}

TEST(Net_SessionAcks, AVanishedPeerLeavesOnlyTheNewestPacketsListed) {
    TestSession me(kMe, {kPeer});
    Net_Node* node = me.add(new Net_Node);
    for (int i = 0; i < Net_Session::kMaxSentPackets + 44; ++i) {
        build(me.session);
    }
    EXPECT_EQ(me.session.sentCount(), Net_Session::kMaxSentPackets);
    EXPECT_EQ(sent_with(me.session, 44), nullptr);
    EXPECT_NE(sent_with(me.session, 45), nullptr);
    EXPECT_EQ(me.session.sentPackets()->sequence(), 300u);
    // What the deleted packets carried stays due.
    EXPECT_EQ(node->createNeededFor(), Net_UserMask::of(kPeerSlot));
}

TEST(Net_SessionAcks, PacketsBuiltWithoutRecipientsGoAtTheNextPass) {
    TestSession me(kMe);
    build(me.session);
    EXPECT_EQ(me.session.sentCount(), 1);
    build(me.session);
    EXPECT_EQ(me.session.sentCount(), 1);
    EXPECT_EQ(me.session.sentPackets()->sequence(), 2u);
    me.session.processAcks();
    EXPECT_EQ(me.session.sentCount(), 0);
}

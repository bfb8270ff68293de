/*
 * Checks how a session handles users coming and going, and what other users may do to it. addUser
 * takes a slot and queues introductions, insertUser takes the slot alone, and removeUser clears
 * the slot's bit wherever something still waits for that user. Other tests bind a user to one
 * address, let received session messages add users and remove nodes, and translate nodes into
 * names. The last one attaches and removes a very deep tree.
 */
#include "net/Net_Session.h"

#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "platform/sys_byteorder.h"
#include "tests/net/NetFixtures.h"

#include <gtest/gtest.h>

using namespace net_test;

namespace {

// The session messages queued, each as its bytes and the users it waits for.
std::vector<std::pair<Bytes, Net_UserMask>> queued(Net_Session& session) {
    std::vector<std::pair<Bytes, Net_UserMask>> messages;
    for (Net_QueueElement* element = session.outgoingMessages().first(); element != nullptr;
         element = element->next()) {
        // The cast relies on the session's own queue holding data elements. Nothing is popped, so
        // the queue can be listed again after further calls.
        auto* data = static_cast<Net_QEData*>(element);
        messages.emplace_back(Bytes(data->data(), data->data() + data->size()),
                              element->pendingUsers());
    }
    return messages;
}

Bytes user_list(std::initializer_list<std::uint32_t> users) {
    Bytes bytes = {4};
    for (std::uint32_t user : users) {
        for (int i = 0; i < 4; ++i) {
            // Each id follows the leading 4 with its low byte first: the list {100} becomes 4,
            // 100, 0, 0, 0.
            bytes.push_back(static_cast<std::uint8_t>(user >> (8 * i)));
        }
    }
    return bytes;
}

} // namespace

TEST(Net_Session_users, ANewcomerHearsOfTheOthersAndTheyOfIt) {
    TestSession me(kMe);
    EXPECT_EQ(me.session.addUser(kPeer), 1);
    EXPECT_TRUE(queued(me.session).empty()); // nobody else to tell of
    EXPECT_EQ(me.session.addUser(kThird), 2);
    auto messages = queued(me.session);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, user_list({kPeer}));
    // The newcomer in slot 2 is told of kPeer, and below kPeer in slot 1 is told of the newcomer.
    // Each message waits for its one receiver alone.
    EXPECT_EQ(messages[0].second, Net_UserMask::of(2));
    EXPECT_EQ(messages[1].first, user_list({kThird}));
    EXPECT_EQ(messages[1].second, Net_UserMask::of(1));
    EXPECT_EQ(me.session.addUser(kThird), 2); // known: nothing more
    EXPECT_EQ(queued(me.session).size(), 2u);

    for (std::uint32_t user = 100; user < 129; ++user) {
        EXPECT_GT(me.session.addUser(user), 0);
    }
    // Slots 1 to 31 are full by now, so the user is refused and leaves no trace in the slots.
    EXPECT_EQ(me.session.addUser(200), -1); // a 32nd remote user
    EXPECT_EQ(me.session.slotOf(200), -1);
}

TEST(Net_Session_users, ALeavingUserIsForgottenAndItsNodesStay) {
    TestSession me(kMe, {kPeer, kThird});
    Net_Node* mine = me.add(new Net_Node);
    deliver(me.session, wire("peer_create_parent.bin"));
    Net_Node* theirs = me.session.findNode(kPeer, 4);
    ASSERT_NE(theirs, nullptr);
    // The reference from findNode is given back at once. The pointer stays usable below because
    // the session keeps the node even after its owner leaves.
    theirs->release();
    mine->queueMessage(new Net_QEData(4, Net_UserMask::none()));
    // After this build the peer's bit stands in the node's create mask, in its queued message and
    // in the sent packet. Removing the user has to clear all three.
    me.session.buildPacket(Net_UserMask::all(), 10000);
    ASSERT_EQ(me.session.sentCount(), 1);

    EXPECT_EQ(me.session.removeUser(kPeer), 1);
    EXPECT_EQ(me.session.slotOf(kPeer), -1);
    EXPECT_EQ(me.session.removeUser(kPeer), -1);
    EXPECT_EQ(me.session.removeUser(kMe), -1); // slot 0 stays
    EXPECT_EQ(mine->createNeededFor(), Net_UserMask::of(2));
    EXPECT_EQ(mine->outgoing().first()->pendingUsers(), Net_UserMask::of(2));
    EXPECT_EQ(me.session.sentPackets()->recipients(), Net_UserMask::of(2));
    for (const auto& message : queued(me.session)) {
        // The delivery above queued an acknowledgement for the peer, which must not go on waiting
        // for slot 1.
        EXPECT_FALSE(message.second.has(1));
    }
    EXPECT_EQ(me.session.nodeByKey(theirs->id()), theirs);
    // The slot is free for the next user, bound to no address.
    EXPECT_EQ(me.session.insertUser(kStranger), 1);
    EXPECT_EQ(me.session.addressOf(1), 0u);
}

TEST(Net_Session_users, AUserSpeaksFromTheAddressItWasFirstHeardFrom) {
    TestSession me(kMe, {kPeer});
    // The first claim binds the address to the slot, and later claims are compared with it.
    EXPECT_TRUE(me.session.claimFrom(1, 0x0A000002u));
    EXPECT_EQ(me.session.addressOf(1), 0x0A000002u);
    EXPECT_TRUE(me.session.claimFrom(1, 0x0A000002u));
    EXPECT_FALSE(me.session.claimFrom(1, 0x0A000003u));
    EXPECT_FALSE(me.session.claimFrom(2, 0x0A000002u)); // no such user
    EXPECT_FALSE(me.session.claimFrom(0, 0x0A000002u));
    // Only the claim from a different address counts. The two for slots without a remote user
    // return false but leave the counter alone.
    EXPECT_EQ(me.session.foreignClaims(), 1u);

    // Game packets from elsewhere in the user's name are ignored.
    deliver(me.session, wire("peer_create_parent.bin")); // from 127.0.0.1
    EXPECT_EQ(me.session.findNode(kPeer, 4), nullptr);
    EXPECT_TRUE(me.session.outgoingMessages().isEmpty()); // not even acknowledged
    EXPECT_EQ(me.session.foreignClaims(), 2u);
}

TEST(Net_Session_users, SessionMessagesNameUsersAndRemoveTheSendersOwnNodes) {
    TestSession me(kMe, {kPeer, kThird});
    deliver(me.session, wire("peer_adds_users.bin"));
    // The user named in the peer's message takes the lowest free slot, as slots 1 and 2 are in
    // use.
    EXPECT_EQ(me.session.slotOf(kStranger), 3);
    deliver(me.session, wire("peer_dynamic_create.bin"));
    Net_Node* node = me.session.findNode(kPeer, 30);
    ASSERT_NE(node, nullptr);
    // Takes its own reference before the one from findNode is released, so the node can still be
    // examined after its removal.
    Net_NodePtr proxy(node);
    node->release();
    // Another user cannot remove the peer's node.
    deliver(me.session, wire("third_removes_30.bin"));
    // The node still belongs to the session, so the request from a user who does not own it
    // changed nothing.
    EXPECT_EQ(proxy->session(), &me.session);
    EXPECT_TRUE(me.session.takeRemovedRemote().empty());
    deliver(me.session, wire("peer_removes_30.bin"));
    EXPECT_EQ(proxy->session(), nullptr);
    EXPECT_EQ(me.session.findNode(kPeer, 30), nullptr);
    // It waits, with its delete notice, for the dispatch.
    std::vector<Net_Node*> removed = me.session.takeRemovedRemote();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], proxy.get());
    EXPECT_EQ(proxy->incoming().count(), 2); // the create info and the notice
    removed[0]->release();
}

TEST(Net_Session_users, NodeNamesAreTheOwnersUserIdAndTheLocalId) {
    TestSession me(kMe, {kPeer});
    Net_Node* mine = me.add(new Net_Node);
    deliver(me.session, wire("peer_create_parent.bin"));
    Net_Node* theirs = me.session.findNode(kPeer, 4);
    ASSERT_NE(theirs, nullptr);
    std::uint32_t user = 0;
    std::uint32_t local = 0;
    ASSERT_TRUE(me.session.nodeName(mine, &user, &local));
    EXPECT_EQ(user, kMe);
    // Local ids start at 1 because the root holds 0.
    EXPECT_EQ(local, 1u);
    ASSERT_TRUE(me.session.nodeName(theirs, &user, &local));
    EXPECT_EQ(user, kPeer);
    EXPECT_EQ(local, 4u);
    theirs->release();
    // This node was never added to a session, so it has no name and the call returns false.
    Net_Node detached;
    EXPECT_FALSE(me.session.nodeName(&detached, &user, &local));
}

TEST(Net_Session_users, ALongChainIsAttachedAndRemovedWithoutRecursion) {
    TestSession me(kMe, {kPeer});
    Net_NodePtr top(new Net_Node);
    Net_Node* below = top.get();
    for (int depth = 0; depth < 100000; ++depth) {
        auto* child = new Net_Node;
        // The chain is built while detached, so none of its nodes has an id in the session yet.
        below->addChild(child);
        below = child;
    }
    // Attaching the top registers the whole chain, 100001 nodes numbered from the top down. A call
    // for each level would need a stack that deep.
    me.root->addChild(top.get());
    EXPECT_EQ(top->id(), 1);
    EXPECT_EQ(below->id(), 100001);
    EXPECT_EQ(me.session.nodeByKey(100001), below);
    top->remove();
    // Removing the top also takes its descendants out of the table, down to the last one.
    EXPECT_EQ(me.session.nodeByKey(100001), nullptr);
    EXPECT_EQ(me.root->child(), nullptr);
}

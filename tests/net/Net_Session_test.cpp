/*
 * Follows sessions from construction to release and runs several of them against each other over a
 * network that drops packets. The small tests pin down reference counts, slot numbers and what is
 * let go at the end. The large one uses Exchange to queue numbered messages before each round of
 * the pipe, and drain to empty the receiving nodes after it. The collected numbers then show
 * whether everything arrived, once and in order, and whether the senders' pending state became
 * empty. The last test passes packets by hand between three sessions to check whose packet an
 * acknowledgement counts for.
 */
#include "net/Net_Session.h"

#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/net_log.h"
#include "platform/sys_byteorder.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace net_test;

TEST(Net_Session, ASessionHoldsItsRootAtIdZeroAndLogsItsUser) {
    // Must exist before the session, since the id is logged during construction.
    LogCapture log(kNetLogChannel);
    Net_NodePtr root(new Net_RootNode);
    {
        Net_Session session(root.get(), 0x1234);
        // The id is logged in decimal: 0x1234 is 4660.
        EXPECT_EQ(log.take(), "My ID:4660");
        EXPECT_EQ(session.localUserId(), 0x1234u);
        EXPECT_EQ(session.userId(0), 0x1234);
        EXPECT_EQ(session.root(), root.get());
        EXPECT_EQ(root->id(), 0);
        EXPECT_EQ(root->session(), &session);
        // One reference is held by the pointer above and one by the session, which gives its own
        // back when the scope ends.
        EXPECT_EQ(root->references(), 2);
    }
    EXPECT_EQ(root->references(), 1);
    EXPECT_EQ(root->session(), nullptr);

    // A user id of 0 makes the session choose one itself, here from 1 to 0x8000. It also works
    // without a root.
    Net_Session chosen(nullptr, 0);
    EXPECT_GE(chosen.localUserId(), 1u);
    EXPECT_LE(chosen.localUserId(), 0x8000u);
}

TEST(Net_Session, UsersTakeTheLowestFreeSlot) {
    TestSession me(kMe);
    EXPECT_EQ(me.session.insertUser(kPeer), 1);
    EXPECT_EQ(me.session.insertUser(kThird), 2);
    // Inserting a known user returns its present slot and takes no second one.
    EXPECT_EQ(me.session.insertUser(kPeer), 1);
    EXPECT_EQ(me.session.slotOf(kThird), 2);
    EXPECT_EQ(me.session.slotOf(kMe), 0);
    EXPECT_EQ(me.session.slotOf(kStranger), -1);
    EXPECT_EQ(me.session.userId(2), static_cast<std::int32_t>(kThird));
    // A free slot and an index past the last slot, 31, both give -1.
    EXPECT_EQ(me.session.userId(3), -1);
    EXPECT_EQ(me.session.userId(32), -1);
    EXPECT_EQ(me.session.userSlots(), Net_UserMask(0b110));
    // Ids a peer could never send from hold no slot.
    EXPECT_EQ(me.session.insertUser(0), -1);
    EXPECT_EQ(me.session.insertUser(0x40000000u), -1);
    EXPECT_EQ(me.session.insertUser(0xFFFFFFFFu), -1);

    for (std::uint32_t user = 100; user < 129; ++user) {
        // Slots 1 and 2 are taken, so these 29 users fill the rest: 100 gets slot 3 and 128 gets
        // slot 31.
        EXPECT_EQ(me.session.insertUser(user), static_cast<int>(user - 97));
    }
    EXPECT_EQ(me.session.insertUser(200), -1); // 31 remote users
    // Bits 1 to 31. Bit 0 stays clear because the local user is not counted among the remote ones.
    EXPECT_EQ(me.session.userSlots(), Net_UserMask(0xFFFFFFFEu));
}

TEST(Net_Session, TheEndOfASessionReleasesItsTree) {
    // Held from outside the scope, so this node outlives the session and can be examined
    // afterwards.
    Net_NodePtr kept(new Net_Node);
    {
        TestSession me(kMe, {kPeer});
        Net_Node* a = me.add(new Net_Node);
        me.add(kept.get(), a);
        me.add(new Net_Node, a);
        deliver(me.session, wire("peer_create_parent.bin"));
        deliver(me.session, wire("peer_create_child.bin"));
        me.session.buildPacket(Net_UserMask::all(), 10000);
        // One reference is this test's pointer. The other three come from adding the node and
        // building the packet, and must all be gone once the session ends.
        EXPECT_EQ(kept->references(), 4);
    }
    // The address sanitizer's leak check sees the rest.
    EXPECT_EQ(kept->references(), 1);
    // A surviving node must not keep links into the tree that was released.
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_EQ(kept->next(), nullptr);
    EXPECT_EQ(kept->session(), nullptr);
}

namespace {

// What the pipe test sends: each session's nodes with numbered messages, and
// session messages of a kind the receivers ignore, numbered per sender.
constexpr std::uint8_t kTestKind = 0x55;
constexpr int kNodesEach = 3;

Net_QEData* numbered(std::uint8_t kind, std::uint32_t number) {
    // One kind byte and a four-byte number, low byte first, which drain and the delivery callback
    // read back from offset 1.
    auto* element = new Net_QEData(5, Net_UserMask::none());
    std::uint8_t bytes[5] = {kind};
    sys_write_u32le(bytes + 1, number);
    element->write(bytes, 5);
    return element;
}

struct Exchange {
    // The seed makes a run repeatable, and 0.3 is the share of deliveries dropped.
    explicit Exchange(int members, unsigned seed) : pipe(seed, 0.3) {
        for (int i = 0; i < members; ++i) {
            // The members get the ids 0x00100000, 0x00101111 and so on, so no two are equal.
            pipe.add(0x00100000u + static_cast<std::uint32_t>(i) * 0x1111u);
        }
        pipe.joinAll();
        for (std::size_t i = 0; i < pipe.size(); ++i) {
            for (int n = 0; n < kNodesEach; ++n) {
                nodes[i].push_back(pipe[i].add(new Net_Node));
            }
        }
        // The callback captures this, so an Exchange must not be copied or moved once it is built.
        // It reads session messages from the packets themselves, because the receivers do not keep
        // this kind.
        pipe.onDeliver = [this](std::size_t from, std::size_t to, const Bytes& packet) {
            for (const Bytes& message : session_messages(packet)) {
                if (message.size() == 5 && message[0] == kTestKind) {
                    // Session messages may arrive more than once, so a set records which numbers
                    // came through, not how often.
                    sessionSeen[{from, to}].insert(u32_at(message, 1));
                }
            }
        };
    }
    // Each round: every node queues a message, every session one session
    // message for all users.
    void sendRound() {
        for (std::size_t i = 0; i < pipe.size(); ++i) {
            for (Net_Node* node : nodes[i]) {
                // The number is the count of rounds already run, so sendRound must come before
                // pipe.round(). The messages then carry 0, 1, 2 and so on without gaps.
                node->queueMessage(numbered(2, static_cast<std::uint32_t>(pipe.roundsRun())));
            }
            Net_QEData* message = numbered(kTestKind, static_cast<std::uint32_t>(pipe.roundsRun()));
            // The message is appended directly to the session's queue, so its receivers are set by
            // hand.
            message->setPendingUsers(pipe[i].session.userSlots());
            pipe[i].session.outgoingMessages().append(message);
        }
    }
    NetPipe pipe;
    std::map<std::size_t, std::vector<Net_Node*>> nodes;
    std::map<std::pair<std::size_t, std::size_t>, std::set<std::uint32_t>> sessionSeen;
};

// The numbers of the data messages a proxy received, in order (popped).
std::vector<std::uint32_t> drain(Net_Node* proxy) {
    std::vector<std::uint32_t> numbers;
    // Popping hands the element to the caller, which is why each one is deleted here, including
    // those whose type is not 2.
    while (Net_QueueElement* element = proxy->popIncoming()) {
        if (element->typeId() == 2) {
            auto* data = static_cast<Net_QEData*>(element);
            std::uint8_t bytes[5];
            data->read(bytes, 5);
            numbers.push_back(sys_read_u32le(bytes + 1));
        }
        delete element;
    }
    return numbers;
}

} // namespace

// Sessions on a lossy broadcast: 30 % of the deliveries dropped for 300
// rounds, then rounds without drops.
TEST(Net_Session, EverythingArrivesOverALossyBroadcast) {
    for (int members : {2, 3}) {
        // The seeds are 9 for two members and 10 for three.
        Exchange exchange(members, 7u + static_cast<unsigned>(members));
        NetPipe& pipe = exchange.pipe;
        constexpr int kLossyRounds = 300;
        std::map<std::pair<std::size_t, Net_Node*>, std::vector<std::uint32_t>> received;
        // Ten more rounds without loss or new messages give the last resends and acknowledgements
        // time to arrive.
        for (int round = 0; round < kLossyRounds + 10; ++round) {
            if (round == kLossyRounds) {
                pipe.setLoss(0.0);
            }
            if (round < kLossyRounds) {
                exchange.sendRound();
            }
            pipe.round();
            for (std::size_t to = 0; to < pipe.size(); ++to) {
                for (std::size_t from = 0; from < pipe.size(); ++from) {
                    if (from == to) {
                        continue;
                    }
                    for (Net_Node* node : exchange.nodes[from]) {
                        Net_Node* proxy =
                            pipe[to].session.findNode(pipe[from].session.localUserId(),
                                                      static_cast<std::uint32_t>(node->id()));
                        // The proxy is missing until a packet with its create record gets through,
                        // which may take several rounds.
                        if (proxy != nullptr) {
                            std::vector<std::uint32_t> got = drain(proxy);
                            auto& list = received[{to, node}];
                            // Each round's messages go to the end of the list, so the final
                            // comparison also covers the order across rounds.
                            list.insert(list.end(), got.begin(), got.end());
                            proxy->release();
                        }
                    }
                }
            }
        }
        for (std::size_t to = 0; to < pipe.size(); ++to) {
            for (std::size_t from = 0; from < pipe.size(); ++from) {
                if (from == to) {
                    continue;
                }
                for (Net_Node* node : exchange.nodes[from]) {
                    Net_Node* proxy = pipe[to].session.findNode(
                        pipe[from].session.localUserId(), static_cast<std::uint32_t>(node->id()));
                    ASSERT_NE(proxy, nullptr) << members << ": " << from << " to " << to;
                    EXPECT_TRUE(proxy->isRemote());
                    EXPECT_EQ(proxy->parent(), pipe[to].session.root());
                    proxy->release();
                    // Every message once and in order.
                    std::vector<std::uint32_t> expected;
                    for (std::uint32_t r = 0; r < kLossyRounds; ++r) {
                        expected.push_back(r);
                    }
                    // The list must be exactly 0 to 299, so a lost, repeated or swapped message
                    // fails here.
                    EXPECT_EQ(received[std::make_pair(to, node)], expected)
                        << members << ": " << from;
                    // Every create record acknowledged, every message too.
                    EXPECT_EQ(node->createNeededFor(), Net_UserMask::none());
                    EXPECT_TRUE(node->outgoing().isEmpty());
                }
                // Every session message at least once.
                EXPECT_EQ(exchange.sessionSeen[std::make_pair(from, to)].size(),
                          static_cast<std::size_t>(kLossyRounds))
                    << members << ": " << from << " to " << to;
            }
            // Nothing older than the last two rounds waits for an answer.
            std::uint32_t newest = pipe[to].session.sentPackets()->sequence();
            for (Net_Packet* packet = pipe[to].session.sentPackets(); packet != nullptr;
                 packet = packet->nextSent()) {
                // If the newest packet is 310, then 309 and 310 may still wait, but 308 may not.
                EXPECT_GE(packet->sequence() + 1, newest) << members << ": " << to;
            }
        }
    }
}

// Three sessions A, B, C: A's short-form answer to B's packet k makes C
// count its own packet k, which A never had, as acknowledged by A; the form
// that names B does not.
TEST(Net_Session, AnAnswerToAnotherUsersPacketDoesNotCountForUs) {
    for (bool addressed : {false, true}) {
        TestSession a(kPeer, {kThird, kMe});
        TestSession b(kThird, {kPeer, kMe});
        TestSession c(kMe, {kPeer, kThird});
        Net_Node* node = c.add(new Net_Node);
        // C's packet 1 reaches B but not A. B's own first packet also has number 1, and that is
        // the one A answers.
        Bytes fromC = bytes_of(c.session.buildPacket(Net_UserMask::all(), 10000)); // lost to A
        deliver(b.session, fromC);
        deliver(a.session, bytes_of(b.session.buildPacket(Net_UserMask::all(), 10000)));
        Bytes answer = addressed ? bytes_of(a.session.buildPacket(Net_UserMask::all(), 10000))
                                 : wire("peer_ack_short_form.bin");
        deliver(c.session, answer);
        c.session.buildPacket(Net_UserMask::all(), 10000);
        // A's slot at C is 1.
        EXPECT_EQ(node->createNeededFor().has(1), addressed) << addressed;
    }
}

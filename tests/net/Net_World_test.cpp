/*
 * Runs worlds over real UDP sockets on loopback and checks starting, hosting, joining, leaving,
 * refusal, a damaged packet, a port in use and lost datagrams. The global net_world is the host or
 * the only world; TwoWorlds adds a joiner in the same process. Where something has to travel, run
 * or runFor drives the worlds until a condition holds or the time is up, and the test then checks
 * the state or the captured log. Threads work on a session meanwhile, so NetLock is held wherever
 * a test looks into a session or changes a node.
 */
#include "net/Net_World.h"

#include "net/Net_OobMessage.h"
#include "net/UDP_IN.h"
#include "net/net_log.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_text.h"
#include "tests/net/NetWorldFixture.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace net_test;

namespace {

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%x", value);
    return text;
}

// Overlapping matches count too, since the search goes on one character after each hit: "aa" is
// found twice in "aaa".
int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The host (the game's world) on one free port, a joiner on another that
// broadcasts its join messages to the host's.
struct TwoWorlds {
    TwoWorlds() {
        std::vector<std::uint16_t> ports = free_ports(2);
        hostPort = ports[0];
        joinPort = ports[1];
        net_world.localPort = hostPort;
        net_world.destPort = hostPort;
        joiner.localPort = joinPort;
        joiner.destPort = hostPort;
    }
    ~TwoWorlds() { joiner.shutdown(); }
    Net_World joiner;
    std::uint16_t hostPort = 0;
    std::uint16_t joinPort = 0;
};

} // namespace

TEST_F(NetWorldTest, StartLogsTheUserAndItsThreadsAndPlacesTheClientNode) {
    LogCapture log(kNetLogChannel);
    std::uint16_t port = free_ports(1)[0];
    net_start(port);
    std::uint32_t user = net_world.localUserId();
    EXPECT_GE(user, 1u);
    EXPECT_LE(user, 0x3FFFFFFFu);
    // The log is compared whole, which also fixes the order: the receive thread reports its bound
    // socket before the send thread reports its start. The id comes in hex first, then in decimal.
    std::string expected = "My UserID=" + hex(user) + "\r\nMy ID:" + std::to_string(user) +
                           "UDP_IN THREAD INIT!\r\nUPD_IN Socket bound to port " +
                           std::to_string(port) +
                           "\r\nUDP_OUT THREAD INIT!\r\nUPD_OUT Socket created \r\n";
    EXPECT_EQ(log.take(), expected);

    NetLock hold;
    Net_Node* client = net_world.netRoot()->child();
    ASSERT_NE(client, nullptr);
    DynamicNode* node = client->asDynamic();
    ASSERT_NE(node, nullptr);
    // The reads below show the kinds at work: 12 holds a text, 3 a 32-bit integer and 9 a 32-bit
    // float, the numbers little-endian.
    static const int kinds[] = {12, 3, 9, 9};
    ASSERT_EQ(node->fieldCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(node->fieldKind(i), kinds[i]);
    }
    EXPECT_EQ(node->gameTypeId(), 1u);
    EXPECT_STREQ(static_cast<const char*>(node->fieldPtr(0)), "Client");
    EXPECT_EQ(sys_read_u32le(node->fieldPtr(1)), 27u);
    EXPECT_EQ(sys_read_f32le(node->fieldPtr(2)), 123.456f);
    EXPECT_EQ(sys_read_f32le(node->fieldPtr(3)), 1.0f);
    EXPECT_EQ(client->next(), nullptr);
}

TEST_F(NetWorldTest, AJoinerIsAnsweredAndBothKnowEachOther) {
    TwoWorlds two;
    LogCapture log(kNetLogChannel);
    net_world.host();
    two.joiner.join();
    std::uint32_t host = net_world.localUserId();
    std::uint32_t joiner = two.joiner.localUserId();
    double started = sys_time_ms();
    ASSERT_TRUE(run(
        {&net_world, &two.joiner}, [&] { return two.joiner.state == NET_STATE_CONNECTED; }, 5000));
    EXPECT_LT(sys_time_ms() - started, 2000.0);
    // A few more JOIN_REQs may be on their way: each is answered.
    runFor({&net_world, &two.joiner}, 700);
    std::string text = log.take();
    std::string joinerAt = "User at 127.0.0.1:" + std::to_string(two.joinPort) + " connected\r\n";
    std::string hostAt = "User at 127.0.0.1:" + std::to_string(two.hostPort) + " connected\r\n";
    // The joiner may send several JOIN_REQs before an answer reaches it, yet the host must add it
    // and report its address only once.
    EXPECT_EQ(count_of(text, "User " + hex(joiner) + " added\r\n"), 1) << text;
    EXPECT_EQ(count_of(text, joinerAt), 1) << text;
    EXPECT_EQ(count_of(text, hostAt), 1) << text;
    EXPECT_EQ(count_of(text, "JOIN_OK received\r\n"), 1) << text;
    EXPECT_EQ(count_of(text, "Host " + hex(host) + " added\r\n"), 1) << text;
    int requests = count_of(text, "JOIN_REQ sent\r\n");
    int received = count_of(text, "JOIN_REQ received\r\n");
    EXPECT_GE(requests, 1);
    // A request may be lost or still under way, so fewer may arrive than were sent; each one that
    // arrives must get its own JOIN_OK.
    EXPECT_LE(received, requests);
    EXPECT_EQ(count_of(text, "JOIN_OK sent to 127.0.0.1:" + std::to_string(two.joinPort) + "\r\n"),
              received);
    // The joiner's requests stop once it is connected.
    EXPECT_GT(text.find("JOIN_OK received"), text.rfind("JOIN_REQ sent"));
    {
        NetLock hold;
        // slotOf gives -1 for a user the session does not hold, as the last check of this test
        // uses; 0 is not accepted here either.
        EXPECT_GT(net_world.session()->slotOf(joiner), 0);
        EXPECT_GT(two.joiner.session()->slotOf(host), 0);
        // One send thread per port: the host's own, and the joiner's.
        EXPECT_TRUE(net_world.session()->sendsToPort(two.joinPort));
    }

    // Leaving: the next tick sends LEAVE_REQ and ends the session.
    two.joiner.leave();
    two.joiner.tick();
    EXPECT_EQ(two.joiner.state, NET_STATE_OFF);
    EXPECT_EQ(two.joiner.session(), nullptr);
    EXPECT_EQ(two.joiner.netRoot(), nullptr);
    std::string removed = "User " + hex(joiner) + " removed\r\n";
    // Only the host is driven now: the joiner has no session left, and the host must act on the
    // message it sent before.
    ASSERT_TRUE(run(
        {&net_world}, [&] { return log.take().find(removed) != std::string::npos; }, 3000));
    NetLock hold;
    EXPECT_EQ(net_world.session()->slotOf(joiner), -1);
}

TEST_F(NetWorldTest, LeavingWithoutASessionSendsNothing) {
    LogCapture log(kNetLogChannel);
    // leave() only marks the world; the tick does the leaving, here with no session to send
    // through.
    net_world.leave();
    EXPECT_EQ(net_world.state, NET_STATE_LEAVING);
    net_world.tick();
    EXPECT_EQ(net_world.state, NET_STATE_OFF);
    EXPECT_EQ(log.take(), "");
}

TEST_F(NetWorldTest, JoinNoRefusesAndUnknownTypesAreLogged) {
    std::uint16_t port = free_ports(1)[0];
    net_world.localPort = port;
    net_world.destPort = free_ports(1)[0];
    net_world.join();
    LogCapture log(kNetLogChannel);
    UdpProbe peer;
    peer.send(oob_packet(kPeer, {3}), port);
    ASSERT_TRUE(run(
        {&net_world}, [&] { return net_world.state == NET_STATE_REFUSED; }, 3000));
    EXPECT_NE(log.take().find("JOIN_NO received\r\n"), std::string::npos);

    Bytes nine = oob_packet(kPeer, {9});
    ASSERT_EQ(nine.size(), 7u);
    peer.send(nine, port);
    ASSERT_TRUE(run(
        {&net_world},
        [&] { return log.take().find("unhandled OOB packet (9)3 bytes\r\n") != std::string::npos; },
        3000));
}

TEST_F(NetWorldTest, APacketWithAChangedByteIsACountedChecksumError) {
    std::uint16_t port = free_ports(1)[0];
    net_world.localPort = port;
    net_world.host();
    LogCapture log(kNetLogChannel);
    Bytes packet = wire("peer_seq7.bin");
    // Flips one bit after the checksum was made, so the packet no longer agrees with it.
    packet[5] ^= 0x10;
    UdpProbe peer;
    peer.send(packet, port);
    ASSERT_TRUE(run(
        {&net_world},
        [&] {
            // Taken anew for each look, so the receive thread can get the lock in between and
            // count the packet.
            NetLock hold;
            return net_world.session()->checksumErrors() == 1;
        },
        3000));
    EXPECT_EQ(log.take(), "Hiba! CRC error!\r\n");
}

TEST_F(NetWorldTest, APortInUseIsLoggedAndItsThreadNeverReceives) {
    UdpProbe holder;
    ASSERT_TRUE(holder.isBound());
    std::uint16_t port = free_ports(1)[0];
    UdpProbe taken(port);
    ASSERT_TRUE(taken.isBound());
    LogCapture log(kNetLogChannel);
    net_start(port);
    // 98 is EADDRINUSE on Linux; the probe bound above still holds the port.
    EXPECT_NE(log.take().find("Hiba! Socket kotese a " + std::to_string(port) +
                              ". porthoz nem sikerult! Hiba kodja: 98\r\n"),
              std::string::npos);
    NetLock hold;
    Net_Thread* in = nullptr;
    for (Net_Thread* thread = net_world.session()->firstThread(); thread != nullptr;
         thread = thread->next()) {
        // The receive thread is told by transport kind -1. It stays in the session's list although
        // it could not bind, so it must be found there and not be running.
        if (thread->transportKind() == -1) {
            in = thread;
        }
    }
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(in->isRunning());
}

TEST_F(NetWorldTest, FiftyRoundsOfHostingAndLeavingLeaveNothingBehind) {
    std::uint16_t port = free_ports(1)[0];
    net_world.localPort = port;
    for (int round = 0; round < 50; ++round) {
        net_world.host();
        ASSERT_NE(net_world.session(), nullptr);
        net_world.tick();
        net_world.leave();
        net_world.tick();
        ASSERT_EQ(net_world.session(), nullptr);
        ASSERT_EQ(net_world.state, NET_STATE_OFF);
        // The port comes free when the receive thread has closed down.
        ASSERT_TRUE(threads_gone());
    }
}

TEST_F(NetWorldTest, WithAFifthOfTheDatagramsLostTheJoinAndTheStateStillArrive) {
    // The loss is given in percent and set before either world starts.
    setenv("VARNOK_NET_LOSS", "20", 1);
    TwoWorlds two;
    net_world.host();
    two.joiner.join();
    ASSERT_TRUE(run(
        {&net_world, &two.joiner}, [&] { return two.joiner.state == NET_STATE_CONNECTED; }, 10000));
    // The host's object writes its position into its node every frame, as
    // a type's syncNetNode does.
    DynamicNode* node = nullptr;
    {
        // The lock covers the whole set-up and the node joins the tree last, so the send thread
        // cannot meet it without its fields or data.
        NetLock hold;
        node = new DynamicNode;
        for (int i = 0; i < 3; ++i) {
            node->addField(9);
        }
        node->allocateData(0x00010005);
        net_world.netRoot()->addChild(node);
    }
    float position[3] = {0.0f, 0.0f, 0.0f};
    auto write = [&] {
        // One hold for all three floats, so a packet cannot carry a mix of old and new ones.
        NetLock hold;
        for (int i = 0; i < 3; ++i) {
            sys_write_f32le(node->fieldPtr(i), position[i]);
        }
    };
    // Whether the joiner's proxy reads x, y, z (any values for a NaN x).
    auto seen = [&](float x, float y, float z) {
        NetLock hold;
        Net_Node* proxy = two.joiner.session()->findNode(net_world.localUserId(),
                                                         static_cast<std::uint32_t>(node->id()));
        if (proxy == nullptr) {
            return false;
        }
        DynamicNode* dynamic = proxy->asDynamic();
        // The proxy may exist before its data does, so the size is checked before the reads: three
        // floats are 12 bytes, at 0, 4 and 8. x != x is true only for a NaN, which skips the
        // comparison.
        bool same = dynamic != nullptr && dynamic->dataSize() == 12 &&
                    (x != x || (sys_read_f32le(dynamic->data()) == x &&
                                sys_read_f32le(dynamic->data() + 4) == y &&
                                sys_read_f32le(dynamic->data() + 8) == z));
        proxy->release();
        return same;
    };
    ASSERT_TRUE(run(
        {&net_world, &two.joiner},
        [&] {
            position[0] += 0.25f;
            write();
            return seen(std::nanf(""), 0.0f, 0.0f);
        },
        5000));
    // All three values are exact in binary, so the == in seen is reliable.
    position[0] = 1.5f;
    position[1] = -2.25f;
    position[2] = 3.0f;
    double set = sys_time_ms();
    ASSERT_TRUE(run(
        {&net_world, &two.joiner},
        [&] {
            // The values no longer change, so the last state has to arrive even if the datagram
            // that first carried it is lost.
            write();
            return seen(1.5f, -2.25f, 3.0f);
        },
        3000));
    EXPECT_LT(sys_time_ms() - set, 3000.0);
}

#include "net/UDP_OUT.h"

#include "net/Net_Address.h"
#include "net/Net_OobMessage.h"
#include "net/Net_Session.h"
#include "net/net_lock.h"
#include "tests/net/NetWorldFixture.h"
#include "tests/support/TimeBounds.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace net_test;

namespace {

using UDP_OUT_test = NetWorldTest;

// A session of our own, its send thread aimed at a probe.
struct SendingSession {
    explicit SendingSession(std::uint16_t port) : me(kMe, {kPeer}) {
        NetLock hold;
        me.session.attachThread(new UDP_OUT(port));
    }
    ~SendingSession() {
        NetLock hold;
        me.root->remove();
    }
    TestSession me;
};

Net_OobMessage* message_of(std::uint8_t type) {
    auto* message = new Net_OobMessage(256);
    std::uint8_t bytes[3] = {type, 0x39, 0x30};
    message->append(bytes, 3);
    return message;
}

} // namespace

// The send thread waits 100 ms after each datagram: the k-th cannot come
// sooner than k times that after the session began, however late the probe
// reads it, and over a run the datagrams come 100 ms apart plus what sending
// takes and what the machine's load delayed.
TEST_F(UDP_OUT_test, OneDatagramEvery100MillisecondsOfAtMost10000Bytes) {
    constexpr int kDatagrams = 10;
    std::uint16_t port = free_ports(1)[0];
    UdpProbe probe(port);
    ASSERT_TRUE(probe.isBound());
    StallMeter stall;
    double started = sys_time_ms();
    SendingSession sending(port);
    {
        NetLock hold;
        for (int i = 0; i < 1000; ++i) {
            sending.me.add(new Net_Node);
        }
    }
    std::vector<double> came;
    std::size_t largest = 0;
    for (int i = 0; i < kDatagrams; ++i) {
        Bytes datagram = probe.receive(5000);
        ASSERT_FALSE(datagram.empty()) << i;
        came.push_back(sys_time_ms());
        EXPECT_LE(datagram.size(), 10000u);
        largest = std::max(largest, datagram.size());
    }
    for (int i = 1; i < kDatagrams; ++i) {
        EXPECT_GE(came[i] - started, 100.0 * i - 1.0) << i;
    }
    double meanGap = (came.back() - came.front()) / (kDatagrams - 1);
    EXPECT_LT(meanGap,
              100.0 + 25.0 * kTimeBoundStretch + 1000.0 * stall.seconds() / (kDatagrams - 1));
    // 1000 create records do not fit one packet: the first ones are full.
    EXPECT_GT(largest, 9900u);
}

TEST_F(UDP_OUT_test, AWaitingMessageReplacesTheGamePacketAndALaterOneTheFirst) {
    std::uint16_t port = free_ports(1)[0];
    UdpProbe probe(port);
    SendingSession sending(port);
    ASSERT_FALSE(probe.receive(1000).empty()); // just after a send
    {
        NetLock hold;
        sending.me.session.sendOob(message_of(1));
        sending.me.session.sendOob(message_of(4));
    }
    Bytes next = probe.receive(1000);
    EXPECT_EQ(next, wire("oob_leave_req.bin"));
    // Then game packets again; the first message never went.
    for (const auto& datagram : probe.collect(300)) {
        EXPECT_NE(datagram.second, wire("oob_join_req.bin"));
        EXPECT_EQ(datagram.second[3] & 0x40, 0);
    }
}

TEST_F(UDP_OUT_test, AMessageHandedOverAsTheSessionEndsStillGoesOut) {
    std::uint16_t port = free_ports(1)[0];
    UdpProbe probe(port);
    {
        SendingSession sending(port);
        ASSERT_FALSE(probe.receive(1000).empty());
        NetLock hold;
        sending.me.session.sendOob(message_of(4));
    }
    ASSERT_TRUE(threads_gone());
    bool left = false;
    for (const auto& datagram : probe.collect(200)) {
        left = left || datagram.second == wire("oob_leave_req.bin");
    }
    EXPECT_TRUE(left);
}

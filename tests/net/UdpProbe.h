#pragma once

// Test-side UDP sockets on loopback: a probe that receives what a send thread
// sends or sends what a peer would. Sessions take ports from free_ports.

#include "net/Net_OobMessage.h"
#include "net/Net_Packet.h"
#include "platform/sys_clock.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/FreePorts.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace net_test {

// The sessions' send threads broadcast on loopback only.
inline void broadcast_on_loopback() {
    setenv("VARNOK_NET_BROADCAST", "127.255.255.255", 1);
}

// A socket bound to port on every address.
class UdpProbe {
public:
    explicit UdpProbe(std::uint16_t port = 0) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof(any)) == 0;
    }
    ~UdpProbe() { ::close(fd); }
    UdpProbe(const UdpProbe&) = delete;
    UdpProbe& operator=(const UdpProbe&) = delete;

    bool isBound() const { return bound; }
    // The next datagram within milliseconds; empty when none came.
    Bytes receive(int milliseconds) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, milliseconds) <= 0) {
            return {};
        }
        Bytes bytes(0xFFFF);
        ssize_t got = ::recv(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }
    // Every datagram of the next milliseconds, with the clock time it came.
    std::vector<std::pair<double, Bytes>> collect(int milliseconds) {
        std::vector<std::pair<double, Bytes>> got;
        double end = sys_time_ms() + milliseconds;
        for (double now = sys_time_ms(); now < end; now = sys_time_ms()) {
            Bytes bytes = receive(static_cast<int>(end - now) + 1);
            if (!bytes.empty()) {
                got.emplace_back(sys_time_ms(), bytes);
            }
        }
        return got;
    }
    void send(const Bytes& bytes, std::uint16_t port, std::uint32_t ip = 0x7F000001u) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(ip);
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }

private:
    int fd = -1;
    bool bound = false;
};

// The out-of-band packet of payload from sender.
inline Bytes oob_packet(std::uint32_t sender, const Bytes& payload) {
    Net_OobMessage message(static_cast<int>(payload.size()));
    message.append(payload.data(), static_cast<int>(payload.size()));
    message.setSenderId(sender);
    Net_Packet* packet = message.toPacket();
    Bytes bytes = bytes_of(packet);
    delete packet;
    return bytes;
}

} // namespace net_test

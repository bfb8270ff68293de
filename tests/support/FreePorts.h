#pragma once

// UDP ports for tests that open sockets: each was free a moment ago (bound
// to port 0 on every address and let go), and none is a default of the
// game's (12345, 12346), so tests running side by side never share one.

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

inline std::vector<std::uint16_t> free_ports(int count) {
    std::vector<int> held;
    std::vector<std::uint16_t> ports;
    while (static_cast<int>(ports.size()) < count) {
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        socklen_t size = sizeof(any);
        ::bind(s, reinterpret_cast<sockaddr*>(&any), sizeof(any));
        ::getsockname(s, reinterpret_cast<sockaddr*>(&any), &size);
        held.push_back(s);
        std::uint16_t port = ntohs(any.sin_port);
        if (port != 12345 && port != 12346) {
            ports.push_back(port);
        }
    }
    for (int s : held) {
        ::close(s);
    }
    return ports;
}

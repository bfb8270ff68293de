#pragma once

#include <cstdint>

// The Winsock stand-in: UDP sockets with broadcast over POSIX sockets. The
// calls keep Winsock's shape (socket numbers, a SOCKET_ERROR result and a
// last-error code); they differ where POSIX does:
// - ws_startup and ws_cleanup do nothing; ws_last_error is errno of the
//   calling thread (98 is an address in use);
// - no socket is WS_INVALID_SOCKET (-1): descriptor 0 is a socket;
// - closing a socket does not wake a thread asleep in ws_recvfrom on it:
//   ws_shutdown does (the receive then answers 0 or an error), and the
//   receiving thread closes it afterwards;
// - a sending socket needs WS_SO_BROADCAST before it may send to a broadcast
//   address. No socket sets SO_REUSEADDR: a second bind to a port in use
//   fails, so that a unicast datagram always reaches the one socket bound.
// The setting VARNOK_NET_LOSS (percent, 0 by default) drops that share of
// the datagrams ws_recvfrom receives, drawn from a seeded sequence: a test
// hook, invisible on the wire. Safe from any thread.

using WsSocket = int;

constexpr WsSocket WS_INVALID_SOCKET = -1;
constexpr int WS_SOCKET_ERROR = -1;
constexpr int WS_AF_INET = 2;
constexpr int WS_SOCK_DGRAM = 2;
constexpr int WS_IPPROTO_UDP = 17;
constexpr int WS_SOL_SOCKET = 0xFFFF;
constexpr int WS_SO_BROADCAST = 0x0020;
constexpr int WS_SD_BOTH = 2;
constexpr std::uint32_t WS_INADDR_ANY = 0;

// An IPv4 socket address: port and address in network byte order.
struct WsSockAddrIn {
    std::uint16_t family = WS_AF_INET;
    std::uint16_t port = 0;
    std::uint32_t address = 0;
};

// Version 1 is all there is; result 0.
int ws_startup(int version);
int ws_cleanup();
int ws_last_error();

// A socket of (WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP), or
// WS_INVALID_SOCKET for any other kind or when the system refuses one.
WsSocket ws_socket(int family, int type, int protocol);
// Result 0, or WS_SOCKET_ERROR.
int ws_bind(WsSocket socket, const WsSockAddrIn* address);
// WS_SOL_SOCKET with WS_SO_BROADCAST and an int value is the one option.
int ws_setsockopt(WsSocket socket, int level, int name, const void* value, int length);
int ws_getsockopt(WsSocket socket, int level, int name, void* value, int* length);
// Waits for the next datagram (flags 0): its bytes, at most length, go to
// buffer and its sender to from (when not null). Result: the bytes received,
// or WS_SOCKET_ERROR.
int ws_recvfrom(WsSocket socket, void* buffer, int length, int flags, WsSockAddrIn* from);
// Sends length bytes (flags 0) to address. Result: the bytes sent, or
// WS_SOCKET_ERROR.
int ws_sendto(WsSocket socket, const void* buffer, int length, int flags,
              const WsSockAddrIn* address);
int ws_shutdown(WsSocket socket, int how);
int ws_closesocket(WsSocket socket);

std::uint16_t ws_htons(std::uint16_t value);
std::uint32_t ws_htonl(std::uint32_t value);
std::uint16_t ws_ntohs(std::uint16_t value);
std::uint32_t ws_ntohl(std::uint32_t value);

/*
 * Maps a small Winsock-shaped set of UDP calls onto POSIX sockets. Each call checks its arguments,
 * translates constants and addresses, and makes the system call. Failures, whether found here or
 * reported by the system, end in a thread-local error code that ws_last_error reads. Receiving
 * adds a step of its own: datagrams can be discarded by a random draw whose state all threads
 * share.
 */
#include "host/sockets/ws_sockets.h"

#include "host/sockets/ws_settings.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Kept per thread so that a failure on one thread does not replace another's code. Successful
// calls leave it as it was.
thread_local int last_error = 0;

// Must be called straight after the failing system call, before anything else can change errno.
int failed() {
    last_error = errno;
    return WS_SOCKET_ERROR;
}

// Port and address are copied without swapping, as both structures hold them in network byte
// order. The caller's family field is ignored.
sockaddr_in to_posix(const WsSockAddrIn& address) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = address.port;
    out.sin_addr.s_addr = address.address;
    return out;
}

// The loss hook's draws: one seeded sequence for the process.
std::atomic<std::uint32_t> loss_state{0x9E3779B9u};

bool draw_loss(int percent) {
    std::uint32_t seen = loss_state.load();
    std::uint32_t next = 0;
    // Advances the shared sequence by one step even when threads race: a failed exchange reloads
    // seen, and the step is computed again from it.
    do {
        next = seen * 1664525u + 1013904223u;
    } while (!loss_state.compare_exchange_weak(seen, next));
    // Draws 0 to 99 from the upper half of the state. With percent 25 the draws 0 to 24 lose the
    // datagram; 100 loses every one.
    return static_cast<int>((next >> 16) % 100u) < percent;
}

} // namespace

int ws_startup(int version) {
    (void)version;
    return 0;
}

int ws_cleanup() {
    return 0;
}

int ws_last_error() {
    return last_error;
}

WsSocket ws_socket(int family, int type, int protocol) {
    if (family != WS_AF_INET || type != WS_SOCK_DGRAM || protocol != WS_IPPROTO_UDP) {
        last_error = EINVAL;
        return WS_INVALID_SOCKET;
    }
    // SOCK_CLOEXEC keeps the descriptor from passing to a program started with exec.
    int made = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (made < 0) {
        failed();
        return WS_INVALID_SOCKET;
    }
    return made;
}

int ws_bind(WsSocket socket, const WsSockAddrIn* address) {
    if (address == nullptr) {
        last_error = EINVAL;
        return WS_SOCKET_ERROR;
    }
    sockaddr_in where = to_posix(*address);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) != 0) {
        return failed();
    }
    return 0;
}

int ws_setsockopt(WsSocket socket, int level, int name, const void* value, int length) {
    if (level != WS_SOL_SOCKET || name != WS_SO_BROADCAST || value == nullptr ||
        length < static_cast<int>(sizeof(int))) {
        last_error = EINVAL;
        return WS_SOCKET_ERROR;
    }
    // The system's own constants are passed here, since WS_SOL_SOCKET and WS_SO_BROADCAST carry
    // Winsock's numbers. Only one int is read from value, however large length is.
    if (::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, value, sizeof(int)) != 0) {
        return failed();
    }
    return 0;
}

int ws_getsockopt(WsSocket socket, int level, int name, void* value, int* length) {
    if (level != WS_SOL_SOCKET || name != WS_SO_BROADCAST || value == nullptr ||
        length == nullptr || *length < static_cast<int>(sizeof(int))) {
        last_error = EINVAL;
        return WS_SOCKET_ERROR;
    }
    socklen_t size = sizeof(int);
    if (::getsockopt(socket, SOL_SOCKET, SO_BROADCAST, value, &size) != 0) {
        return failed();
    }
    *length = static_cast<int>(size);
    return 0;
}

int ws_recvfrom(WsSocket socket, void* buffer, int length, int flags, WsSockAddrIn* from) {
    (void)flags;
    if (buffer == nullptr || length < 0) {
        last_error = EINVAL;
        return WS_SOCKET_ERROR;
    }
    // Read once per call, so a thread already waiting keeps the percentage it started with.
    int loss = ws_net_loss();
    for (;;) {
        sockaddr_in sender{};
        socklen_t size = sizeof(sender);
        ssize_t got = ::recvfrom(socket, buffer, static_cast<std::size_t>(length), 0,
                                 reinterpret_cast<sockaddr*>(&sender), &size);
        if (got < 0) {
            // A signal that interrupts the wait is not an error for the caller; the receive starts
            // again.
            if (errno == EINTR) {
                continue;
            }
            return failed();
        }
        // A result of 0 is exempt, as it can mean that the socket was shut down. At 100 percent,
        // dropping it would keep the receiving thread in this loop for ever.
        if (got > 0 && loss > 0 && draw_loss(loss)) {
            continue; // lost on the way
        }
        if (from != nullptr) {
            from->family = WS_AF_INET;
            from->port = sender.sin_port;
            from->address = sender.sin_addr.s_addr;
        }
        return static_cast<int>(got);
    }
}

int ws_sendto(WsSocket socket, const void* buffer, int length, int flags,
              const WsSockAddrIn* address) {
    (void)flags;
    if (buffer == nullptr || length < 0 || address == nullptr) {
        last_error = EINVAL;
        return WS_SOCKET_ERROR;
    }
    sockaddr_in where = to_posix(*address);
    // MSG_NOSIGNAL asks for an error result where a send could otherwise raise SIGPIPE.
    ssize_t sent = ::sendto(socket, buffer, static_cast<std::size_t>(length), MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&where), sizeof(where));
    if (sent < 0) {
        return failed();
    }
    return static_cast<int>(sent);
}

int ws_shutdown(WsSocket socket, int how) {
    (void)how;
    // A datagram socket is never connected: POSIX answers ENOTCONN, yet a
    // thread asleep in recvfrom on it wakes.
    if (::shutdown(socket, SHUT_RDWR) != 0 && errno != ENOTCONN) {
        return failed();
    }
    return 0;
}

int ws_closesocket(WsSocket socket) {
    // Not repeated after an interruption: Linux has freed the number by then, and a second close
    // could hit a descriptor another thread has just opened.
    if (::close(socket) != 0) {
        return failed();
    }
    return 0;
}

std::uint16_t ws_htons(std::uint16_t value) {
    return htons(value);
}

std::uint32_t ws_htonl(std::uint32_t value) {
    return htonl(value);
}

std::uint16_t ws_ntohs(std::uint16_t value) {
    return ntohs(value);
}

std::uint32_t ws_ntohl(std::uint32_t value) {
    return ntohl(value);
}

/*
 * Reads the network settings anew on each call, replacing or limiting values that cannot be used.
 */
#include "host/sockets/ws_settings.h"

#include "host/host_env.h"

#include <arpa/inet.h>

namespace {

std::uint16_t port_setting(const char* name) {
    int port = host_env_int(name, 12345);
    // An unusable port is replaced, not clamped: 70000 gives 12345.
    return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : 12345;
}

} // namespace

std::uint32_t ws_net_broadcast() {
    in_addr address{};
    if (inet_pton(AF_INET, host_env_text("VARNOK_NET_BROADCAST", ""), &address) != 1) {
        return 0xFFFFFFFFu;
    }
    return ntohl(address.s_addr);
}

std::uint16_t ws_net_port() {
    return port_setting("VARNOK_NET_PORT");
}

std::uint16_t ws_net_dest_port() {
    return port_setting("VARNOK_NET_DEST_PORT");
}

int ws_net_loss() {
    int loss = host_env_int("VARNOK_NET_LOSS", 0);
    // Clamped to the nearest bound: 150 gives 100 and -5 gives 0.
    return loss < 0 ? 0 : (loss > 100 ? 100 : loss);
}

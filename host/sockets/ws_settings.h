#pragma once

#include <cstdint>

// The network's settings on this machine (shared/ README "Settings"): the
// broadcast address that send threads send game packets and join messages
// to, and the ports. Safe from any thread.

// VARNOK_NET_BROADCAST: a dotted IPv4 address, in host order; 255.255.255.255
// when unset or not an address.
std::uint32_t ws_net_broadcast();
// VARNOK_NET_PORT: the port the session receives on; 12345 when unset or
// outside 1 to 65535.
std::uint16_t ws_net_port();
// VARNOK_NET_DEST_PORT: the port join messages are broadcast to; 12345 the
// same way.
std::uint16_t ws_net_dest_port();
// VARNOK_NET_LOSS: the percentage of received datagrams dropped, 0 to 100;
// 0 when unset.
int ws_net_loss();

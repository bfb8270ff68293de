#pragma once

#include <cstdint>

// Whether n received bytes (checksum included) have the shape of a datagram,
// checked before anything of them is used:
// - at least 7 bytes; the sender word's user id in 1 to 0x3FFFFFFF (bit 31
//   clear; bit 30 marks an out-of-band packet, which needs nothing more);
// - a game packet has at least 14 bytes; its session block (length S of at
//   least 4) and its node blocks (lengths of at least 12) tile bytes 8 to
//   n - 2 exactly;
// - every length inside a block stays inside it: session messages, the
//   messages of a message list, a create record's key and parent name;
// - every local id (of a block's name or a create record's parent) has at
//   most 26 bits.
// A message of unknown type ends its list's check: the reader skips the rest
// of that block. Reads nothing outside the n bytes.
bool net_packet_well_formed(const std::uint8_t* bytes, int n);

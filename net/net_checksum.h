#pragma once

#include <cstdint>

// The checksum that closes every datagram: c = 1, then for every byte b in
// order c = ((c XOR b) * 11) mod 65537. The result is c itself, which needs 17
// bits (65536 is reachable); the wire keeps its low 16 bits. An empty range
// gives 1.
std::uint32_t net_checksum(const std::uint8_t* bytes, int count);

#pragma once

#include <cstdint>

// The numbers of the network's wire format that its writers and readers
// share.

// Node ids: slot * 2^26 + the owner's 26-bit local id.
constexpr int kNetLocalIdBits = 26;
constexpr std::uint32_t kNetLocalIdMask = (1u << kNetLocalIdBits) - 1;
// User ids run from 1 to kNetLastUserId; bit 30 of a packet's sender word
// marks an out-of-band packet.
constexpr std::uint32_t kNetLastUserId = 0x3FFFFFFFu;
constexpr std::uint32_t kNetOutOfBandBit = 0x40000000u;
// Content codes of node blocks: 0xFFFF a create record; 0xFFFD and above are
// block codes, never message ids.
constexpr std::uint16_t kNetCreateRecord = 0xFFFF;
constexpr std::uint16_t kNetFirstBlockCode = 0xFFFD;
// The smallest datagrams: out of band (sender word, type byte, checksum) and a
// game packet (sender word, sequence number, an empty session block, checksum).
constexpr int kNetSmallestOutOfBand = 7;
constexpr int kNetSmallestGamePacket = 14;
// A node block's length field and name, and with its content code its
// smallest length.
constexpr int kNetNodeHeader = 10;
constexpr int kNetSmallestNodeBlock = 12;

// The key of the node that the owner in slot names localId (at most 26 bits):
// local id 0 names the root, whoever the owner.
constexpr int net_node_key(int slot, std::uint32_t localId) {
    return localId == 0 ? 0 : (slot << kNetLocalIdBits) | static_cast<int>(localId);
}

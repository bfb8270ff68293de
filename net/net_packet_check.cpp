#include "net/net_packet_check.h"

#include "platform/sys_byteorder.h"

namespace {

constexpr std::uint32_t kOutOfBandBit = 0x40000000u;
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint32_t kLastLocalId = (1u << 26) - 1;
constexpr int kSmallestGamePacket = 14;
constexpr int kSmallestOutOfBand = 7;
constexpr int kSmallestSessionBlock = 4;
constexpr int kSmallestNodeBlock = 12;
// Create key and the parent's name.
constexpr int kCreateRecordFields = 10;

// Session messages from p to end: u16 wire size, then u16 length and the
// bytes; a wire size that ends the block is the terminator.
bool session_block_well_formed(const std::uint8_t* bytes, int p, int end) {
    while (p < end) {
        if (end - p < 2) {
            return false;
        }
        p += 2;
        if (p == end) {
            return true;
        }
        if (end - p < 2) {
            return false;
        }
        int length = sys_read_u16le(bytes + p);
        p += 2;
        if (length > end - p) {
            return false;
        }
        p += length;
    }
    return true;
}

// A message list from p (its first id, the block's content code) to end.
bool message_list_well_formed(const std::uint8_t* bytes, int p, int end) {
    for (;;) {
        if (end - p < 2) {
            return false;
        }
        int id = sys_read_u16le(bytes + p);
        p += 2;
        if (id == 0) {
            return true; // the update fills the rest
        }
        if (end - p < 2) {
            return false;
        }
        int type = sys_read_u16le(bytes + p);
        p += 2;
        if (type == 2 || type == 5) {
            if (end - p < 2) {
                return false;
            }
            int length = sys_read_u16le(bytes + p);
            p += 2;
            if (length > end - p) {
                return false;
            }
            p += length;
        } else if (type != 1) {
            return true; // unknown: the reader skips the rest of the block
        }
    }
}

bool node_block_well_formed(const std::uint8_t* bytes, int start, int length) {
    int end = start + length;
    if (sys_read_u32le(bytes + start + 6) > kLastLocalId) {
        return false;
    }
    int content = start + 10;
    int code = sys_read_u16le(bytes + content);
    if (code == 0xFFFF) {
        if (end - (content + 2) < kCreateRecordFields) {
            return false;
        }
        return sys_read_u32le(bytes + content + 8) <= kLastLocalId;
    }
    if (code == 0xFFFE || code == 0xFFFD) {
        return true;
    }
    return message_list_well_formed(bytes, content, end);
}

} // namespace

bool net_packet_well_formed(const std::uint8_t* bytes, int n) {
    if (bytes == nullptr || n < kSmallestOutOfBand) {
        return false;
    }
    std::uint32_t word = sys_read_u32le(bytes);
    std::uint32_t sender = word & ~kOutOfBandBit;
    if ((word & kHighBit) != 0 || sender == 0) {
        return false;
    }
    if ((word & kOutOfBandBit) != 0) {
        return true;
    }
    if (n < kSmallestGamePacket) {
        return false;
    }
    int end = n - 2;
    int sessionLength = sys_read_u16le(bytes + 8);
    if (sessionLength < kSmallestSessionBlock || sessionLength > end - 8) {
        return false;
    }
    if (!session_block_well_formed(bytes, 10, 8 + sessionLength)) {
        return false;
    }
    for (int p = 8 + sessionLength; p < end;) {
        if (end - p < 2) {
            return false;
        }
        int length = sys_read_u16le(bytes + p);
        if (length < kSmallestNodeBlock || length > end - p) {
            return false;
        }
        if (!node_block_well_formed(bytes, p, length)) {
            return false;
        }
        p += length;
    }
    return true;
}

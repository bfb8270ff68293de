#include "net/net_packet_check.h"

#include "net/net_wire.h"
#include "platform/sys_byteorder.h"

namespace {

constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr int kSmallestSessionBlock = 4;
// Create key and the parent's name.
constexpr int kCreateRecordFields = 10;

// Little-endian fields from p up to end; a field that does not fit fails.
struct FieldReader {
    const std::uint8_t* bytes;
    int p;
    int end;

    bool u16(int* value) {
        if (end - p < 2) {
            return false;
        }
        *value = sys_read_u16le(bytes + p);
        p += 2;
        return true;
    }
    // A u16 length and that many bytes: the wire form of a byte message.
    bool counted() {
        int length = 0;
        if (!u16(&length) || length > end - p) {
            return false;
        }
        p += length;
        return true;
    }
    bool atEnd() const { return p == end; }
};

// Session messages from p to end: u16 wire size, then u16 length and the
// bytes; a wire size that ends the block is the terminator.
bool session_block_well_formed(const std::uint8_t* bytes, int p, int end) {
    FieldReader fields{bytes, p, end};
    while (!fields.atEnd()) {
        int wireSize = 0;
        if (!fields.u16(&wireSize)) {
            return false;
        }
        if (fields.atEnd()) {
            return true;
        }
        if (!fields.counted()) {
            return false;
        }
    }
    return true;
}

// A message list from p (its first id, the block's content code) to end.
bool message_list_well_formed(const std::uint8_t* bytes, int p, int end) {
    FieldReader fields{bytes, p, end};
    for (;;) {
        int id = 0;
        int type = 0;
        if (!fields.u16(&id)) {
            return false;
        }
        if (id == 0) {
            return true; // the update fills the rest
        }
        if (!fields.u16(&type)) {
            return false;
        }
        if (type == 2 || type == 5) {
            if (!fields.counted()) {
                return false;
            }
        } else if (type != 1) {
            return true; // unknown: the reader skips the rest of the block
        }
    }
}

bool node_block_well_formed(const std::uint8_t* bytes, int start, int length) {
    int end = start + length;
    if (sys_read_u32le(bytes + start + 6) > kNetLocalIdMask) {
        return false;
    }
    int content = start + 10;
    int code = sys_read_u16le(bytes + content);
    if (code == kNetCreateRecord) {
        if (end - (content + 2) < kCreateRecordFields) {
            return false;
        }
        return sys_read_u32le(bytes + content + 8) <= kNetLocalIdMask;
    }
    if (code >= kNetFirstBlockCode) {
        return true;
    }
    return message_list_well_formed(bytes, content, end);
}

} // namespace

bool net_packet_well_formed(const std::uint8_t* bytes, int n) {
    if (bytes == nullptr || n < kNetSmallestOutOfBand) {
        return false;
    }
    std::uint32_t word = sys_read_u32le(bytes);
    std::uint32_t sender = word & ~kNetOutOfBandBit;
    if ((word & kHighBit) != 0 || sender == 0) {
        return false;
    }
    if ((word & kNetOutOfBandBit) != 0) {
        return true;
    }
    if (n < kNetSmallestGamePacket) {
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
        if (length < kNetSmallestNodeBlock || length > end - p) {
            return false;
        }
        if (!node_block_well_formed(bytes, p, length)) {
            return false;
        }
        p += length;
    }
    return true;
}

/*
 * Holds one join-protocol payload in a fixed buffer, filled at its length and read at a separate
 * cursor.
 */
#include "net/Net_OobMessage.h"

#include "net/Net_Packet.h"
#include "net/net_read_bytes.h"
#include "platform/sys_memory.h"

#include <cstring>

Net_OobMessage::Net_OobMessage(int capacity) {
    if (capacity > 0) {
        bytes = static_cast<std::uint8_t*>(sys_alloc(capacity));
        capacityBytes = bytes != nullptr ? capacity : 0;
    }
}

Net_OobMessage::~Net_OobMessage() {
    sys_free(bytes);
}

int Net_OobMessage::append(const void* data, int n) {
    // Cuts the copy to the free space: with capacity 256 and length 250, appending 10 bytes copies
    // 6.
    int count = n < capacityBytes - used ? n : capacityBytes - used;
    if (count <= 0) {
        return 0;
    }
    std::memcpy(bytes + used, data, static_cast<std::size_t>(count));
    used += count;
    return count;
}

int Net_OobMessage::read(void* buffer, int n) {
    int count = net_read_bytes(buffer, n, bytes + cursor, used - cursor);
    cursor += count;
    return count;
}

void Net_OobMessage::skip(int n) {
    if (n > 0) {
        // Comparing n with what is left, rather than adding first, keeps a huge n from overflowing
        // the cursor.
        cursor = n < used - cursor ? cursor + n : used;
    }
}

void Net_OobMessage::setLength(int n) {
    used = n < 0 ? 0 : (n > capacityBytes ? capacityBytes : n);
    cursor = 0;
}

Net_Packet* Net_OobMessage::toPacket() const {
    return Net_Packet::fromOob(*this);
}

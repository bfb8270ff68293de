/*
 * Builds and parses datagrams through one cursor. When writing, a block is opened, filled and
 * closed; a failed write keeps the ok flag clear until the block is cut or closed, so a caller can
 * write several fields and check once. The checksum goes on last, after the final block is closed.
 * When reading, verify comes first, then readHeader, then nextBlock until it answers -3, and each
 * of them moves the window that bounds the reads after it.
 */
#include "net/Net_Packet.h"

#include "net/Net_OobMessage.h"
#include "net/Net_Session.h"
#include "net/net_checksum.h"
#include "net/net_wire.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_memory.h"

#include <cstring>

Net_Packet::Net_Packet(int capacity) {
    if (capacity > 0) {
        bytes = static_cast<std::uint8_t*>(sys_alloc(capacity));
        capacityBytes = bytes != nullptr ? capacity : 0;
    }
}

Net_Packet::~Net_Packet() {
    sys_free(bytes);
}

Net_Packet* Net_Packet::fromOob(const Net_OobMessage& message) {
    // The 6 extra bytes are the sender word (4) and the checksum (2). A 20-byte message gets
    // capacity 26, and after the sender word exactly 26 - 4 - 2 = 20 bytes are free for it.
    auto* packet = new Net_Packet(message.length() + 6);
    if (packet == nullptr) {
        return nullptr;
    }
    if (packet->capacity() == 0) {
        delete packet;
        return nullptr;
    }
    packet->writeU32(message.senderId() | kNetOutOfBandBit);
    packet->write(message.payload(), message.length());
    packet->appendChecksum();
    return packet;
}

bool Net_Packet::write(const void* data, int n) {
    if (n < 0 || ok == 0 || capacityBytes - cursor - 2 < n) {
        ok = 0;
        return false;
    }
    if (n > 0) {
        std::memcpy(bytes + cursor, data, static_cast<std::size_t>(n));
        cursor += n;
    }
    return true;
}

bool Net_Packet::writeU16(std::uint16_t value) {
    std::uint8_t field[2];
    sys_write_u16le(field, value);
    return write(field, 2);
}

bool Net_Packet::writeU32(std::uint32_t value) {
    std::uint8_t field[4];
    sys_write_u32le(field, value);
    return write(field, 4);
}

bool Net_Packet::writeName(int nodeId) {
    // Asks for two bytes more than the name takes, so that a u16 content code still fits after it.
    if (room() < 10) {
        ok = 0;
        return false;
    }
    auto id = static_cast<std::uint32_t>(nodeId);
    // The unsigned id makes the shift give the slot without a sign. Id 201326597 is 3 * 2^26 + 5:
    // slot 3, local id 5.
    std::int32_t owner =
        session != nullptr ? session->userId(static_cast<int>(id >> kNetLocalIdBits)) : -1;
    std::uint8_t name[8];
    sys_write_u32le(name, static_cast<std::uint32_t>(owner));
    sys_write_u32le(name + 4, id & kNetLocalIdMask);
    return write(name, 8);
}

int Net_Packet::room() const {
    return ok != 0 ? capacityBytes - cursor - 2 : 0;
}

void Net_Packet::beginSessionBlock() {
    writeU16(0);
    // The block starts after its length field here, unlike a node block; closeBlock steps back
    // over the field.
    blockStart = cursor;
    headerLength = 0;
    sessionBlockOpen = 1;
}

void Net_Packet::beginNodeBlock(int nodeId) {
    // The block start is not set here: it is where the previous closeBlock left it, so that block
    // must be closed first.
    writeU16(0);
    writeName(nodeId);
    headerLength = kNetNodeHeader;
}

void Net_Packet::cutBlock() {
    cursor = blockStart;
    ok = 1;
}

void Net_Packet::closeBlock() {
    if (sessionBlockOpen != 0) {
        // The length now counts its own two bytes. With header length 0, an empty session block
        // therefore still passes the test below and is written with length 2.
        blockStart -= 2;
        sessionBlockOpen = 0;
    }
    // A node block holding just its 10-byte header is dropped: started at 40, it vanishes with the
    // cursor at 50, but gets length 23 with the cursor at 63.
    if (ok != 0 && cursor > blockStart + headerLength) {
        sys_write_u16le(bytes + blockStart, static_cast<std::uint16_t>(cursor - blockStart));
    } else {
        cursor = blockStart;
    }
    blockStart = cursor;
    headerLength = 0;
    ok = 1;
}

void Net_Packet::appendChecksum() {
    if (bytes == nullptr || cursor + 2 > capacityBytes) {
        return;
    }
    sys_write_u16le(bytes + cursor,
                    static_cast<std::uint16_t>(net_checksum(bytes, cursor) & 0xFFFFu));
    cursor += 2;
    total = cursor;
}

bool Net_Packet::verify(int n) {
    if (n < 2 || n > capacityBytes) {
        return false;
    }
    // Set before the read block, which is cut to this total. The window then covers the stored
    // checksum alone, so readHeader or readWhole has to reset it before the content is read.
    total = n;
    setReadBlock(n - 2, 2);
    cursor = n - 2;
    std::uint16_t stored = 0;
    readU16(&stored);
    return stored == (net_checksum(bytes, n - 2) & 0xFFFFu);
}

void Net_Packet::readWhole() {
    setReadBlock(0, total);
    cursor = 0;
}

std::uint32_t Net_Packet::readHeader(Net_Session* owner) {
    session = owner;
    readWhole();
    std::uint32_t word = 0;
    readU32(&word);
    outOfBand = (word & kNetOutOfBandBit) != 0 ? 1 : 0;
    sender = word & ~kNetOutOfBandBit;
    if (outOfBand != 0) {
        return 0;
    }
    std::uint32_t number = 0;
    std::uint16_t sessionLength = 0;
    readU32(&number);
    readU16(&sessionLength);
    // The length counts from offset 8, its own field included, so the block's end is also where
    // the first node block starts. For a length below 2 the cursor stops at that end instead of
    // 10.
    setReadBlock(8, sessionLength);
    cursor = 10 < readStart + readLength ? 10 : readStart + readLength;
    return number;
}

int Net_Packet::nextBlock() {
    // Derived from the current block's window, not the cursor, so a caller may leave content
    // unread.
    int start = readStart + readLength;
    int end = total - 2;
    if (start + 2 > end) {
        setReadBlock(end, 0);
        cursor = end;
        return -3;
    }
    int length = sys_read_u16le(bytes + start);
    if (length < kNetSmallestNodeBlock || length > end - start) {
        // A length that does not tile the packet ends the walk.
        setReadBlock(end, 0);
        cursor = end;
        return -3;
    }
    // Set before the name is looked up: after -1 or -2 the name can still be queried and the next
    // call steps over the block.
    setReadBlock(start, length);
    nameOwner = sys_read_u32le(bytes + start + 2);
    nameLocal = sys_read_u32le(bytes + start + 6);
    cursor = start + kNetNodeHeader;
    int slot = session != nullptr ? session->slotOf(nameOwner) : -1;
    if (slot < 0) {
        return -1;
    }
    if (nameLocal == 0) {
        return 0;
    }
    if (nameLocal > kNetLocalIdMask) {
        return -1; // a name outside the id space names no node
    }
    int key = net_node_key(slot, nameLocal);
    return session->nodeByKey(key) != nullptr ? key : -2;
}

bool Net_Packet::read(void* buffer, int n) {
    int end = readStart + readLength;
    if (n < 0 || cursor + n > end) {
        // Leaving the cursor at the end makes later non-empty reads in this block fail too,
        // instead of picking up misaligned fields.
        cursor = end;
        return false;
    }
    if (n > 0) {
        std::memcpy(buffer, bytes + cursor, static_cast<std::size_t>(n));
        cursor += n;
    }
    return true;
}

bool Net_Packet::readU16(std::uint16_t* value) {
    std::uint8_t field[2];
    if (!read(field, 2)) {
        *value = 0;
        return false;
    }
    *value = sys_read_u16le(field);
    return true;
}

bool Net_Packet::readU32(std::uint32_t* value) {
    std::uint8_t field[4];
    if (!read(field, 4)) {
        *value = 0;
        return false;
    }
    *value = sys_read_u32le(field);
    return true;
}

bool Net_Packet::skip(int n) {
    int end = readStart + readLength;
    if (n < 0 || cursor + n > end) {
        cursor = end;
        return false;
    }
    cursor += n;
    return true;
}

void Net_Packet::setPosition(int at) {
    // The end itself is accepted; it means nothing is left to read.
    if (at >= readStart && at <= readStart + readLength) {
        cursor = at;
    }
}

void Net_Packet::setReadBlock(int start, int length) {
    int limit = total < capacityBytes ? total : capacityBytes;
    if (start < 0) {
        start = 0;
    }
    if (start > limit) {
        start = limit;
    }
    if (length < 0) {
        length = 0;
    }
    // The start is already inside the limit, so the difference cannot be negative. With 100 bytes,
    // start 90 and length 40 give length 10.
    if (length > limit - start) {
        length = limit - start;
    }
    readStart = start;
    readLength = length;
}

/*
 * Lays typed fields out in one flat block and copies that block whole between machines. Where
 * fields are declared, they must all be declared before the block is allocated, because allocation
 * takes the size declared so far; a receiver without a block sizes it from the first update
 * instead. Handing out a field pointer marks the whole block as owed to all users, and a
 * successful write clears only that packet's recipients.
 */
#include "net/DynamicNode.h"

#include "net/Net_Packet.h"
#include "net/net_log.h"
#include "platform/sys_memory.h"

#include <cstring>

namespace {

// Bit 0: the create record went into a packet since the last dispatch.
constexpr std::uint32_t kCreateWritten = 1;

} // namespace

DynamicNode::~DynamicNode() {
    sys_free(block);
    boundObject.release();
    TrackedPtr::clearAll(*this);
}

int DynamicNode::fieldSize(int kind) {
    switch (kind) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
    case 9:
        return 4;
    case 4:
    case 10:
        return 8;
    case 12:
        return 16;
    default:
        return 0;
    }
}

int DynamicNode::addField(int kind) {
    int size = fieldSize(kind);
    if (size == 0) {
        net_log_text("Hiba! DynamicNode-nal nem ismert a merete az adott tipusnak!\r\n");
        return -1;
    }
    // Offsets are kept in one byte each: a field past 255 would wrap onto
    // another, and a 33rd would overrun the tables.
    if (fields >= kMaxFields || declared > kLastFieldOffset) {
        return -1;
    }
    offsets[fields] = static_cast<std::uint8_t>(declared);
    kinds[fields] = kind;
    // With 250 bytes declared, a 16-byte field still starts at 250; the total becomes 266 and any
    // later field is refused.
    declared += size;
    return fields++;
}

bool DynamicNode::allocate(int size) {
    block = static_cast<std::uint8_t*>(sys_alloc(size));
    if (block == nullptr) {
        return false;
    }
    std::memset(block, 0, static_cast<std::size_t>(size));
    // Set only on success, so a null block goes with size 0 and fieldPtr refuses every field.
    blockSize = size;
    return true;
}

int DynamicNode::allocateData(std::uint32_t gameTypeId) {
    if (block != nullptr) {
        return -1;
    }
    typeId = gameTypeId;
    if (declared == 0) {
        return 0;
    }
    return allocate(declared) ? 0 : -1;
}

void* DynamicNode::fieldPtr(int i) {
    if (i < 0 || i >= fields || offsets[i] + fieldSize(kinds[i]) > blockSize) {
        return nullptr;
    }
    // Marked before the caller writes anything, so a caller that only reads also makes the block
    // due again.
    dirty = Net_UserMask::all();
    return block + offsets[i];
}

bool DynamicNode::takeCreateMark() {
    bool written = (flags & kCreateWritten) != 0;
    flags &= ~kCreateWritten;
    return written;
}

bool DynamicNode::writeCreateData(Net_Packet& packet) {
    if (!packet.writeU32(typeId)) {
        return false;
    }
    flags |= kCreateWritten;
    return true;
}

bool DynamicNode::writeUpdate(Net_Packet& packet) {
    if (block == nullptr || !dirty.intersects(packet.recipients())) {
        return true;
    }
    // Room is tested first so that a block that cannot fit is not begun; its recipients stay owed.
    if (packet.room() < blockSize || !packet.write(block, blockSize)) {
        return false;
    }
    dirty.remove(packet.recipients());
    return true;
}

void DynamicNode::readCreateData(Net_Packet& packet) {
    packet.readU32(&typeId);
}

void DynamicNode::readUpdate(Net_Packet& packet) {
    int rest = packet.bytesLeftInBlock();
    if (rest <= 0) {
        return; // no update in this block
    }
    if (block == nullptr) {
        if (!allocate(rest)) {
            packet.skip(rest);
            return;
        }
        // The new block has exactly this size, so the first update passes the size test below and
        // is read at once.
        net_log("************************** %d\r\n", rest);
    }
    if (rest != blockSize) {
        packet.skip(rest);
        return;
    }
    packet.read(block, blockSize);
    net_log_text("Read data!\r\n");
}

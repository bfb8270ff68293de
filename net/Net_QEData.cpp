/*
 * Holds a byte message in one heap buffer and moves it to and from packets. Both directions share
 * cursor: appending leaves it equal to length, while reading from a packet sets it to 0 so that
 * the content can then be read out from the front. net_read_element picks the class by type number
 * and lets its virtual read take the content.
 */
#include "net/Net_QEData.h"

#include "net/Net_Packet.h"
#include "net/net_log.h"
#include "net/net_read_bytes.h"
#include "platform/sys_memory.h"

#include <cstring>

Net_QEData::Net_QEData(int capacity, Net_UserMask users) : Net_QueueElement(users) {
    // The sizes and the wire's length are 16 bits wide, so 70000 becomes 65535 here instead of
    // wrapping to 4464.
    if (capacity > 0xFFFF) {
        capacity = 0xFFFF;
    }
    if (capacity > 0) {
        buffer = static_cast<std::uint8_t*>(sys_alloc(capacity));
        room = buffer != nullptr ? static_cast<std::uint16_t>(capacity) : 0;
    }
}

Net_QEData::~Net_QEData() {
    sys_free(buffer);
}

void Net_QEData::write(Net_Packet& packet) const {
    packet.writeU16(length);
    packet.write(buffer, length);
}

void Net_QEData::read(Net_Packet& packet) {
    sys_free(buffer);
    buffer = nullptr;
    // Cleared before anything can fail, so each early return below leaves an empty message.
    room = length = cursor = 0;
    std::uint16_t count = 0;
    if (!packet.readU16(&count) || count == 0) {
        return;
    }
    if (packet.bytesLeftInBlock() < count) {
        packet.skip(count); // leaves the cursor at the block's end
        return;
    }
    buffer = static_cast<std::uint8_t*>(sys_alloc(count));
    if (buffer == nullptr) {
        packet.skip(count);
        return;
    }
    packet.read(buffer, count);
    room = length = count;
}

int Net_QEData::write(const void* data, int n) {
    // With room 10 and length 7, n = 5 appends 3 bytes. Without a buffer room is 0, so the copy is
    // not reached.
    int count = n < room - length ? n : room - length;
    if (count <= 0) {
        return 0;
    }
    std::memcpy(buffer + length, data, static_cast<std::size_t>(count));
    length = static_cast<std::uint16_t>(length + count);
    cursor = length;
    return count;
}

int Net_QEData::read(void* target, int n) {
    int count = net_read_bytes(target, n, buffer + cursor, length - cursor);
    cursor = static_cast<std::uint16_t>(cursor + count);
    return count;
}

int Net_QEData::bytesLeft() const {
    // A received message has room equal to length, so once read to its end it gives 0.
    return length == cursor ? room - length : length - cursor;
}

Net_QueueElement* net_read_element(Net_Packet& packet, int type) {
    if (type == 0) {
        std::uint16_t wireType = 0;
        packet.readU16(&wireType);
        type = wireType;
    }
    Net_QueueElement* element = nullptr;
    switch (type) {
    case 1:
        element = new Net_QueueElement;
        break;
    case 2:
        element = new Net_QEData;
        break;
    case 5:
        element = new Net_QECreateInfo;
        break;
    default:
        net_log("Hiba! Hibas uzenet tipus a bejovo sorban! %d\r\n", type);
        return nullptr;
    }
    if (element != nullptr) {
        element->read(packet);
    }
    return element;
}

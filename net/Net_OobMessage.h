#pragma once

#include "net/Net_Address.h"

#include <cstdint>

class Net_Packet;

// A small addressed message of the join protocol, outside the session's game
// packets: its payload (byte 0 the message type), the address it goes to or
// came from, and its sender. Received ones also say whether the sender held a
// slot when the message arrived. The join protocol uses a capacity of 256.
//
// Reads never leave the payload: a read past its length copies what is left,
// zero-fills the rest and answers the count.
class Net_OobMessage {
public:
    // A payload buffer of capacity bytes (none for 0 or less or when the heap
    // is exhausted), length and cursor 0.
    explicit Net_OobMessage(int capacity);
    ~Net_OobMessage();
    Net_OobMessage(const Net_OobMessage&) = delete;
    Net_OobMessage& operator=(const Net_OobMessage&) = delete;

    // Appends n bytes at the length, at most up to the capacity. Result: the
    // bytes appended.
    int append(const void* data, int n);
    // Copies n bytes from the cursor and advances it; past the length the rest
    // of buffer is zero-filled. Result: the bytes copied from the payload.
    int read(void* buffer, int n);
    // Advances the cursor by n, at most to the length.
    void skip(int n);
    // The cursor back to 0.
    void rewind() { cursor = 0; }
    // The length becomes n (cut to 0 to the capacity) and the cursor 0.
    void setLength(int n);

    // The out-of-band packet of this message (Net_Packet::fromOob).
    Net_Packet* toPacket() const;

    const std::uint8_t* payload() const { return bytes; }
    std::uint8_t* payload() { return bytes; }
    int capacity() const { return capacityBytes; }
    int length() const { return used; }
    int position() const { return cursor; }
    const Net_IpAddress& address() const { return where; }
    void setAddress(const Net_IpAddress& address) { where = address; }
    std::uint32_t senderId() const { return sender; }
    void setSenderId(std::uint32_t id) { sender = id; }
    bool senderKnown() const { return known != 0; }
    void setSenderKnown(bool flag) { known = flag ? 1 : 0; }

private:
    Net_IpAddress where;
    std::uint8_t* bytes = nullptr;
    int capacityBytes = 0;
    int used = 0;
    int cursor = 0;
    std::uint32_t sender = 0;
    std::uint8_t known = 0;
};

#pragma once

#include "net/Net_QueueElement.h"

#include <cstdint>

// A byte message: what a game object sends its proxies (read by them from
// event 0x8000) and every session message. Its wire form is u16 length, then
// the bytes. While it is being written (length equals cursor) bytesLeft is the
// free room; afterwards the unread bytes. Reads never leave the bytes it holds.
class Net_QEData : public Net_QueueElement {
public:
    // No buffer: an empty message.
    Net_QEData() = default;
    // A buffer of capacity bytes (none when the heap is exhausted), pending
    // for users.
    Net_QEData(int capacity, Net_UserMask users);
    ~Net_QEData() override;

    int wireSize() const override { return length + 2; }
    void write(Net_Packet& packet) const override;
    // Reads u16 length and that many bytes, which become the content (a
    // length beyond the packet's current block reads as an empty message).
    void read(Net_Packet& packet) override;
    std::uint16_t typeId() const override { return 2; }

    // Appends n bytes at the cursor, at most up to the capacity. Result: the
    // bytes appended.
    int write(const void* data, int n);
    // Copies n bytes from the cursor and advances it; what lies past the
    // bytes it holds is zero-filled. Result: the bytes copied from it.
    int read(void* buffer, int n);
    int bytesLeft() const;

    const std::uint8_t* data() const { return buffer; }
    int size() const { return length; }
    int capacity() const { return room; }

private:
    std::uint16_t room = 0;
    std::uint16_t length = 0;
    std::uint16_t cursor = 0;
    std::uint8_t* buffer = nullptr;
};

// The creation parameters of an object for its proxies: a byte message of its
// own type.
class Net_QECreateInfo : public Net_QEData {
public:
    Net_QECreateInfo() = default;
    Net_QECreateInfo(int capacity, Net_UserMask users) : Net_QEData(capacity, users) {}
    std::uint16_t typeId() const override { return 5; }
};

// A received element of type (or, for type 0, of the u16 type read first):
// 1 the base element, 2 a byte message, 5 create info, each read from the
// packet. Any other type logs "Hiba! Hibas uzenet tipus a bejovo sorban! "
// with the type and yields null.
Net_QueueElement* net_read_element(Net_Packet& packet, int type);

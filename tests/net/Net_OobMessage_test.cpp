/*
 * Exercises the message used outside the numbered packet stream: a payload of fixed capacity with
 * a read cursor, turned into a packet once its sender is set. Lengths and reads are clamped
 * instead of running past the buffer.
 */
#include "net/Net_OobMessage.h"

#include "net/Net_Packet.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

TEST(Net_OobMessage, ReadsStayInsideThePayload) {
    Net_OobMessage message(8);
    const std::uint8_t join[] = {1, 0x39};
    EXPECT_EQ(message.append(join, 2), 2);
    std::uint8_t type = 0;
    EXPECT_EQ(message.read(&type, 1), 1);
    EXPECT_EQ(type, 1);
    // A port read from a message one byte short of it.
    std::uint8_t port[2] = {0xEE, 0xEE};
    // One of the two bytes is left. It is copied, the other is zeroed and the count says 1.
    EXPECT_EQ(message.read(port, 2), 1);
    EXPECT_EQ(port[0], 0x39);
    EXPECT_EQ(port[1], 0);
    EXPECT_EQ(message.read(port, 2), 0);
    EXPECT_EQ(port[0], 0);

    message.rewind();
    message.skip(5);
    EXPECT_EQ(message.position(), 2);
    const std::uint8_t many[10] = {};
    // Two of the eight bytes are already used, leaving six.
    EXPECT_EQ(message.append(many, 10), 6); // up to the capacity
    message.setLength(20);
    EXPECT_EQ(message.length(), 8);
    EXPECT_EQ(message.position(), 0);
}

TEST(Net_OobMessage, ItsPacketIsTheSenderWordThePayloadAndTheChecksum) {
    Net_OobMessage message(256);
    const std::uint8_t leave[] = {4, 0x39, 0x30};
    message.append(leave, 3);
    message.setSenderId(0x00ABCDEF);
    std::unique_ptr<Net_Packet> packet(message.toPacket());
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->capacity(), 9);
    EXPECT_EQ(packet->totalLength(), 9);
    // The sender id is little-endian, with 0x40 added in its top byte to mark the packet as out of
    // band.
    const std::uint8_t expected[] = {0xEF, 0xCD, 0xAB, 0x40, 4, 0x39, 0x30};
    EXPECT_EQ(std::memcmp(packet->data(), expected, sizeof(expected)), 0);
    EXPECT_TRUE(packet->verify(9));
}

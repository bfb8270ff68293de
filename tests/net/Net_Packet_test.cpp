/*
 * Exercises the packet buffer in both directions. Writes go into a current block and always leave
 * two bytes for the checksum; one that does not fit clears the ok flag, and closing the block then
 * discards it and allows writing again. Reads are confined to the current block and verify must
 * accept the bytes before they are trusted. Several cases compare against stored wire files to pin
 * the byte layout.
 */
#include "net/Net_Packet.h"

#include "net/Net_OobMessage.h"
#include "tests/net/NetFixtures.h"

#include <gtest/gtest.h>
#include <memory>

using namespace net_test;

TEST(Net_Packet, AWriteLeavingUnderTwoBytesFailsUntilTheBlockCloses) {
    Net_Packet packet(12);
    const std::uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_TRUE(packet.write(bytes, 8));
    // Capacity 12 less 8 written and 2 kept for the checksum.
    EXPECT_EQ(packet.room(), 2);
    EXPECT_FALSE(packet.write(bytes, 3)); // would leave one byte
    EXPECT_FALSE(packet.isOk());
    // Room reads 0 while the flag is clear, although two bytes are physically free.
    EXPECT_EQ(packet.room(), 0);
    EXPECT_EQ(packet.position(), 8);
    EXPECT_FALSE(packet.write(bytes, 1)); // fails while the flag is clear
    EXPECT_EQ(packet.position(), 8);
    packet.closeBlock(); // drops the block: it was not complete
    EXPECT_TRUE(packet.isOk());
    EXPECT_EQ(packet.position(), 0);

    EXPECT_TRUE(packet.write(bytes, 10)); // exactly up to the checksum
    EXPECT_EQ(packet.room(), 0);
    EXPECT_TRUE(packet.isOk());
    packet.closeBlock();
    EXPECT_EQ(packet.position(), 10);
    packet.appendChecksum();
    EXPECT_EQ(packet.totalLength(), 12);
    EXPECT_TRUE(packet.verify(12));
}

TEST(Net_Packet, ANameNeedsRoomTen) {
    TestSession me(kMe);
    Net_Packet packet(20);
    // Names are made from the session's user id, so the packet needs it before writeName.
    packet.setIdSpace(&me.session);
    const std::uint8_t filler[10] = {};
    packet.write(filler, 9);
    // A name is eight bytes long, yet nine free bytes are refused: two more must remain after it.
    EXPECT_FALSE(packet.writeName(0)); // room 9
    EXPECT_FALSE(packet.isOk());
    packet.closeBlock();
    packet.write(filler, 8);
    EXPECT_TRUE(packet.writeName(0)); // room 10
    const std::uint8_t name[8] = {0xEF, 0xCD, 0xAB, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(packet.data() + 8, name, 8), 0);
}

TEST(Net_Packet, AReadOutsideTheBlockCopiesNothingAndEndsAtItsEnd) {
    Bytes bytes = wire("ack_of_7.bin");
    Net_Packet packet(static_cast<int>(bytes.size()));
    std::memcpy(packet.data(), bytes.data(), bytes.size());
    ASSERT_TRUE(packet.verify(static_cast<int>(bytes.size())));
    EXPECT_EQ(packet.readHeader(nullptr), 1u);
    EXPECT_EQ(packet.senderId(), kMe);
    EXPECT_FALSE(packet.isOutOfBand());
    // The session block: 17 bytes from offset 8, the cursor after its length.
    EXPECT_EQ(packet.position(), 10);
    EXPECT_EQ(packet.bytesLeftInBlock(), 15);
    std::uint8_t buffer[32];
    std::memset(buffer, 0xEE, sizeof(buffer));
    // One byte more than the 15 left. The buffer stays untouched and the cursor jumps to the
    // block's end at 8 + 17 = 25.
    EXPECT_FALSE(packet.read(buffer, 16));
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(packet.position(), 25);
    EXPECT_EQ(packet.bytesLeftInBlock(), 0);
    std::uint16_t value = 7;
    EXPECT_FALSE(packet.readU16(&value));
    // Unlike the raw read, a failed readU16 overwrites its target with 0.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(packet.nextBlock(), -3); // the checksum follows
}

TEST(Net_Packet, OutOfBandPacketsOfTheJoinProtocol) {
    struct Row {
        const char* file;
        std::uint8_t type;
    };
    const Row rows[] = {{"oob_join_req.bin", 1}, {"oob_join_ok.bin", 2}, {"oob_leave_req.bin", 4}};
    for (const Row& row : rows) {
        Net_OobMessage message(256);
        const std::uint8_t payload[3] = {row.type, 0x39, 0x30}; // port 12345
        message.append(payload, 3);
        message.setSenderId(kMe);
        std::unique_ptr<Net_Packet> packet(Net_Packet::fromOob(message));
        ASSERT_NE(packet, nullptr);
        Bytes built = bytes_of(packet.get());
        EXPECT_EQ(built, wire(row.file)) << row.file;
        EXPECT_TRUE(packet->verify(9)) << row.file;
        packet->readHeader(nullptr);
        EXPECT_TRUE(packet->isOutOfBand());
        EXPECT_EQ(packet->senderId(), kMe);
        for (int at : {4, 8}) { // the type byte, the checksum
            packet->data()[at] ^= 0x01;
            EXPECT_FALSE(packet->verify(9)) << row.file << " " << at;
            // Flips the bit back, so the next position is tested on an otherwise intact packet.
            packet->data()[at] ^= 0x01;
        }
    }
    // Spelled out here so that the stored file is itself checked against a fixed layout.
    const Bytes join = {0xef, 0xcd, 0xab, 0x40, 0x01, 0x39, 0x30, 0xab, 0xf2};
    EXPECT_EQ(wire("oob_join_req.bin"), join);
}

TEST(Net_Packet, VerifyRefusesWhatCannotHoldAChecksum) {
    Net_Packet packet(4);
    // One byte is shorter than the checksum, and five exceed the capacity of 4.
    EXPECT_FALSE(packet.verify(1));
    EXPECT_FALSE(packet.verify(5));
    packet.data()[0] = 0x01;
    packet.data()[1] = 0x00; // the checksum of nothing
    EXPECT_TRUE(packet.verify(2));
    Net_Packet none(0);
    EXPECT_FALSE(none.verify(0));
    EXPECT_FALSE(none.write("x", 1));
}

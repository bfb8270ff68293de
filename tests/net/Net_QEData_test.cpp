/*
 * Exercises data elements, which are filled by write, sent as a size word followed by their bytes,
 * and rebuilt from a packet by net_read_element. While being filled, an element reports free
 * capacity; once received, it reports unread bytes. Reads past the end zero the rest of the
 * target, so callers never see stale memory.
 */
#include "net/Net_QEData.h"

#include "net/Net_Packet.h"
#include "net/net_log.h"
#include "tests/support/LogCapture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A packet whose current block holds exactly bytes.
std::unique_ptr<Net_Packet> block_of(const std::vector<std::uint8_t>& bytes) {
    // The two extra bytes stand where the checksum goes, so the block read back ends right after
    // the given bytes.
    auto packet = std::make_unique<Net_Packet>(static_cast<int>(bytes.size() + 2));
    std::memcpy(packet->data(), bytes.data(), bytes.size());
    packet->data()[bytes.size()] = 0;
    packet->data()[bytes.size() + 1] = 0;
    packet->verify(static_cast<int>(bytes.size() + 2));
    packet->readWhole();
    return packet;
}

} // namespace

TEST(Net_QEData, BytesLeftIsTheRoomWhileWritingAndTheUnreadBytesAfter) {
    Net_QEData written(10, Net_UserMask::of(1));
    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(written.write(five, 5), 5);
    EXPECT_EQ(written.bytesLeft(), 5);
    // The size word plus the five bytes written; the unused capacity is not sent.
    EXPECT_EQ(written.wireSize(), 7);

    auto packet = block_of({6, 0, 'a', 'b', 'c', 'd', 'e', 'f'});
    // A non-zero second argument gives the type, so the block starts directly with the size. With
    // 0, as in the last test, the type is read from the packet first.
    std::unique_ptr<Net_QueueElement> element(net_read_element(*packet, 2));
    ASSERT_NE(element, nullptr);
    auto& received = static_cast<Net_QEData&>(*element);
    EXPECT_EQ(received.size(), 6);
    EXPECT_EQ(received.bytesLeft(), 6);
    std::uint8_t four[4];
    EXPECT_EQ(received.read(four, 4), 4);
    EXPECT_EQ(std::memcmp(four, "abcd", 4), 0);
    EXPECT_EQ(received.bytesLeft(), 2);
}

TEST(Net_QEData, AReadPastTheBytesCopiesWhatIsLeftAndZeroFills) {
    Net_QEData message(3, Net_UserMask::of(1));
    const std::uint8_t kind[3] = {1, 7, 0};
    message.write(kind, 3);
    EXPECT_EQ(message.write(kind, 3), 0); // the capacity is full
    auto packet = std::make_unique<Net_Packet>(16);
    message.write(*packet);
    packet->appendChecksum();
    packet->readWhole();
    std::unique_ptr<Net_QueueElement> element(net_read_element(*packet, 2));
    auto& received = static_cast<Net_QEData&>(*element);
    std::uint8_t bytes[9];
    std::memset(bytes, 0xEE, sizeof(bytes));
    // The answer is the count really copied, 3 of 9; the other six bytes become zero.
    EXPECT_EQ(received.read(bytes, 9), 3);
    const std::uint8_t expected[9] = {1, 7, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 9), 0);
    EXPECT_EQ(received.read(bytes, 2), 0);

    Net_QEData empty;
    EXPECT_EQ(empty.read(bytes, 4), 0);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(empty.bytesLeft(), 0);
}

TEST(Net_QEData, ReadElementsByTheirType) {
    LogCapture log(kNetLogChannel);
    // Base element (no content), create info of two bytes, then type 7.
    auto packet = block_of({1, 0, 5, 0, 2, 0, 'x', 'y', 7, 0});
    std::unique_ptr<Net_QueueElement> base(net_read_element(*packet, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->typeId(), 1);
    std::unique_ptr<Net_QueueElement> info(net_read_element(*packet, 0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->typeId(), 5);
    EXPECT_EQ(static_cast<Net_QEData&>(*info).size(), 2);
    // An unknown type gives null and a log line, so callers must check the result.
    EXPECT_EQ(net_read_element(*packet, 0), nullptr);
    EXPECT_EQ(log.take(), "Hiba! Hibas uzenet tipus a bejovo sorban! 7\r\n");
}

/*
 * Exercises the outgoing and incoming sides of a message queue. Messages get ids on append, are
 * written into packets for the users they are still pending for, and stay queued until those users
 * acknowledge them. The receiving queue compares each id with the last one it accepted, so a
 * message sent again is dropped. The helpers carry this round trip: list_packet builds a sealed
 * packet from one queue and read_list feeds it to another. Elements are allocated with new and
 * handed to the queue, and pop gives them back to the caller.
 */
#include "net/Net_MessageQueue.h"

#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/net_log.h"
#include "tests/support/LogCapture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The text length is also the element's capacity, so the write fills it exactly. The caller owns
// the result until it is passed to a queue.
Net_QEData* data_element(const std::string& text, Net_UserMask users) {
    auto* element = new Net_QEData(static_cast<int>(text.size()), users);
    element->write(text.data(), static_cast<int>(text.size()));
    return element;
}

// One node block of capacity bytes holding what writeList wrote for
// recipients, closed and sealed. *all: writeList's answer.
std::unique_ptr<Net_Packet> list_packet(Net_MessageQueue& queue, Net_UserMask recipients,
                                        int capacity, bool* all = nullptr) {
    auto packet = std::make_unique<Net_Packet>(capacity);
    // Recipients must be set before writeList, which picks elements by whether they are pending
    // for these users.
    packet->setRecipients(recipients);
    packet->beginNodeBlock(1);
    bool written = queue.writeList(*packet);
    if (all != nullptr) {
        *all = written;
    }
    packet->closeBlock();
    packet->appendChecksum();
    return packet;
}

// Reads the list of a packet made by list_packet (it starts after the
// block's length and name).
bool read_list(Net_MessageQueue& queue, Net_Packet& packet) {
    packet.readWhole();
    packet.setPosition(10);
    return queue.readList(packet);
}

// The cast is unchecked, so pass data elements only. A plain Net_QueueElement has no bytes to
// read.
std::string text_of(const Net_QueueElement* element) {
    const auto* data = static_cast<const Net_QEData*>(element);
    return std::string(reinterpret_cast<const char*>(data->data()),
                       static_cast<std::size_t>(data->size()));
}

} // namespace

TEST(Net_MessageQueue, AppendedElementsAreNumberedOneToFFFCAndAgain) {
    Net_MessageQueue queue;
    queue.append(new Net_QueueElement(Net_UserMask::of(1)));
    EXPECT_EQ(queue.first()->id(), 1);
    // Makes the next id 0xFFFC, the highest one handed out. The append after that goes back to 1,
    // passing over 0xFFFD to 0xFFFF and 0.
    queue.setLastId(0xFFFB);
    queue.append(new Net_QueueElement(Net_UserMask::of(1)));
    queue.append(new Net_QueueElement(Net_UserMask::of(1)));
    std::unique_ptr<Net_QueueElement> first(queue.pop());
    std::unique_ptr<Net_QueueElement> second(queue.pop());
    std::unique_ptr<Net_QueueElement> third(queue.pop());
    EXPECT_EQ(second->id(), 0xFFFC);
    EXPECT_EQ(third->id(), 1);
    EXPECT_EQ(queue.pop(), nullptr);
    EXPECT_EQ(queue.count(), 0);
}

TEST(Net_MessageQueue, AnElementThatDoesNotFitWaitsWithThoseBehindIt) {
    Net_MessageQueue queue;
    queue.append(data_element("five!", Net_UserMask::of(1)));
    queue.append(data_element("only two", Net_UserMask::of(2)));
    queue.append(data_element("ten bytes!", Net_UserMask::of(1)));
    // At 7 bytes this one would still fit after the first in the small packet (11 + 7 = 18 of 26),
    // but it has to wait behind the third so that ids go out in order.
    queue.append(data_element("x", Net_UserMask::of(1)));
    bool all = true;
    // Room after the block's header: 40 - 10 - 2, less 2 for the terminator:
    // the first element (11 bytes) fits, the third (16) does not.
    auto small = list_packet(queue, Net_UserMask::of(1), 40, &all);
    // The first and third elements need 11 + 16 = 27 bytes, one more than the 26 available, so the
    // answer is false.
    EXPECT_FALSE(all);
    // Id 1, type 2, size 5, the text, then a zero id that ends the list.
    const std::uint8_t expected[] = {1, 0, 2, 0, 5, 0, 'f', 'i', 'v', 'e', '!', 0, 0};
    ASSERT_EQ(small->totalLength(), 10 + 13 + 2);
    EXPECT_EQ(std::memcmp(small->data() + 10, expected, sizeof(expected)), 0);

    auto large = list_packet(queue, Net_UserMask::of(1), 100, &all);
    EXPECT_TRUE(all);
    Net_MessageQueue received;
    EXPECT_TRUE(read_list(received, *large));
    ASSERT_EQ(received.count(), 3);
    EXPECT_EQ(text_of(received.first()), "five!");
    EXPECT_EQ(received.first()->id(), 1);
    EXPECT_EQ(text_of(received.first()->next()), "ten bytes!");
    // Id 2 was meant for another user and is absent from this list. The receiver accepts the gap,
    // so it must not expect consecutive ids.
    EXPECT_EQ(received.first()->next()->id(), 3);
    EXPECT_EQ(received.lastAccepted(), 4);
}

TEST(Net_MessageQueue, AListWithNothingPendingIsDroppedWithItsBlock) {
    Net_MessageQueue queue;
    queue.append(data_element("abc", Net_UserMask::of(2)));
    bool all = false;
    auto packet = list_packet(queue, Net_UserMask::of(1), 100, &all);
    // The message for user 2 does not count as left out, because nothing was pending for user 1.
    EXPECT_TRUE(all);
    EXPECT_EQ(packet->totalLength(), 2); // the block went; only the checksum
}

TEST(Net_MessageQueue, WriteSessionAnswersTheLastIdWritten) {
    Net_MessageQueue queue;
    Net_Packet empty(40);
    empty.setRecipients(Net_UserMask::of(1));
    empty.beginSessionBlock();
    // 0 means that no message was written, which works because ids start at 1.
    EXPECT_EQ(queue.writeSession(empty), 0);

    queue.append(data_element("aaaa", Net_UserMask::of(1)));
    queue.append(data_element("bbbb", Net_UserMask::of(2)));
    queue.append(data_element(std::string(30, 'c'), Net_UserMask::of(1)));
    Net_Packet packet(40);
    packet.setRecipients(Net_UserMask::of(1));
    packet.beginSessionBlock();
    EXPECT_EQ(queue.writeSession(packet), 1); // the third does not fit
    packet.closeBlock();
    // The leading 12 counts the whole block: its own two bytes, two more words, four bytes of text
    // and the closing zero word. The message id is not among the bytes, so the caller learns it
    // from writeSession's answer.
    const std::uint8_t expected[] = {12, 0, 6, 0, 4, 0, 'a', 'a', 'a', 'a', 0, 0};
    // The third element left nothing behind when it did not fit, and the block still closes
    // normally.
    EXPECT_EQ(packet.position(), 12);
    EXPECT_EQ(std::memcmp(packet.data(), expected, sizeof(expected)), 0);
}

TEST(Net_MessageQueue, AMessageRepeatedInThreePacketsArrivesOnce) {
    Net_MessageQueue sent;
    sent.append(data_element("once", Net_UserMask::of(1)));
    Net_MessageQueue received;
    for (int packet = 0; packet < 3; ++packet) {
        // Nothing has been acknowledged, so every pass writes the same message with the same id.
        auto list = list_packet(sent, Net_UserMask::of(1), 100);
        EXPECT_TRUE(read_list(received, *list));
    }
    EXPECT_EQ(received.count(), 1);
    sent.append(data_element("twice", Net_UserMask::of(1)));
    for (int packet = 0; packet < 3; ++packet) {
        // These lists hold both messages. "once" is recognised by its id and dropped, while
        // "twice" is taken on the first pass.
        auto list = list_packet(sent, Net_UserMask::of(1), 100);
        read_list(received, *list);
    }
    ASSERT_EQ(received.count(), 2);
    EXPECT_EQ(text_of(received.first()->next()), "twice");
}

TEST(Net_MessageQueue, TheIncomingWindowWrapsFromFFFCToOne) {
    Net_MessageQueue sent;
    sent.setLastId(0xFFFB);
    sent.append(data_element("last", Net_UserMask::of(1)));
    sent.append(data_element("wrapped", Net_UserMask::of(1)));
    auto list = list_packet(sent, Net_UserMask::of(1), 100);
    // A receiver that last took 0xFFFB takes 0xFFFC and then 1.
    Net_MessageQueue received;
    received.appendReceived(new Net_QueueElement, 0xFFFB);
    EXPECT_EQ(received.lastAccepted(), 0xFFFB);
    read_list(received, *list);
    // The element appended above plus the two from the list.
    EXPECT_EQ(received.count(), 3);
    EXPECT_EQ(received.lastAccepted(), 1);
    read_list(received, *list); // 0xFFFC is seen now
    EXPECT_EQ(received.count(), 3);
}

TEST(Net_MessageQueue, AnUnknownTypeEndsTheListAndTheRestOfTheBlockIsSkipped) {
    LogCapture log(kNetLogChannel);
    struct Row {
        std::uint16_t lastAccepted; // 0: the id 1 of type 7 is new; 1: it is seen
    };
    // In both rows the list must end at the unknown type, even where its id would have been
    // dropped as seen. Without knowing the type, the reader cannot tell where the next element
    // starts.
    for (Row row : {Row{0}, Row{1}}) {
        // id 1 type 7, then id 2 "x": nothing after the unknown type is taken.
        const std::uint8_t list[] = {1, 0, 7, 0, 2, 0, 2, 0, 1, 0, 'x', 0, 0};
        Net_Packet packet(static_cast<int>(sizeof(list)) + 2);
        std::memcpy(packet.data(), list, sizeof(list));
        packet.appendChecksum();
        packet.verify(static_cast<int>(sizeof(list)) + 2);
        packet.readWhole();
        Net_MessageQueue received;
        if (row.lastAccepted != 0) {
            received.appendReceived(new Net_QueueElement, row.lastAccepted);
        }
        int before = received.count();
        EXPECT_FALSE(received.readList(packet));
        EXPECT_EQ(received.count(), before);
        // The cursor has to reach the end of the block so that reading can go on with whatever
        // follows it.
        EXPECT_EQ(packet.bytesLeftInBlock(), 0);
        EXPECT_EQ(log.take(), "Hiba! Hibas uzenet tipus a bejovo sorban! 7\r\n");
    }
}

TEST(Net_MessageQueue, AcknowledgingUpToAnIdStopsAtTheFirstNewerElement) {
    Net_MessageQueue queue;
    for (int i = 0; i < 4; ++i) {
        queue.append(new Net_QueueElement(Net_UserMask(0b110)));
    }
    queue.acknowledgeUpTo(2, Net_UserMask::of(1));
    // Ids 1 and 2 no longer wait for user 1 but still wait for user 2, so nothing is deleted yet.
    EXPECT_EQ(queue.count(), 4);
    // User 2 was the last one pending on ids 1 and 2, so both go. Id 3 is newer than 2 and keeps
    // both users.
    queue.acknowledgeUpTo(2, Net_UserMask::of(2));
    ASSERT_EQ(queue.count(), 2);
    EXPECT_EQ(queue.first()->id(), 3);
    EXPECT_EQ(queue.first()->pendingUsers(), Net_UserMask(0b110));
    queue.acknowledgeAll(Net_UserMask::of(1));
    EXPECT_EQ(queue.count(), 2);
    queue.acknowledgeAll(Net_UserMask::of(2));
    EXPECT_TRUE(queue.isEmpty());
}

// Id 0 names no message: a packet that carried no session message must not
// acknowledge messages of ids 32768 and above, which the window would count
// as older than 0.
TEST(Net_MessageQueue, AcknowledgingUpToNoneAcknowledgesNothing) {
    Net_MessageQueue queue;
    queue.setLastId(39999);
    queue.append(new Net_QueueElement(Net_UserMask::of(1)));
    EXPECT_EQ(queue.first()->id(), 40000);
    queue.acknowledgeUpTo(0, Net_UserMask::of(1));
    EXPECT_EQ(queue.count(), 1);
}

TEST(Net_MessageQueue, AcknowledgingAListedPacketTakesTheElementsItNames) {
    Net_MessageQueue queue;
    queue.append(data_element("a", Net_UserMask(0b110)));
    queue.append(data_element("b", Net_UserMask::of(1)));
    queue.append(new Net_QueueElement(Net_UserMask::of(1)));
    auto list = list_packet(queue, Net_UserMask::of(1), 100);
    // Appended after the packet was built, so its id is not in the list and it must survive the
    // acknowledgement.
    queue.append(data_element("later", Net_UserMask::of(1)));
    list->readWhole();
    list->setPosition(10);
    queue.acknowledgeListed(*list, Net_UserMask::of(1));
    ASSERT_EQ(queue.count(), 2);
    EXPECT_EQ(text_of(queue.first()), "a"); // slot 2 still waits for it
    EXPECT_EQ(queue.first()->pendingUsers(), Net_UserMask::of(2));
    EXPECT_EQ(text_of(queue.first()->next()), "later");
}

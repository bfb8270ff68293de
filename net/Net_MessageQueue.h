#pragma once

#include "net/Net_UserMask.h"

#include <cstdint>

class Net_Packet;
class Net_QueueElement;

// A queue of elements (Net_QueueElement) in the order they were appended; it
// owns them. Outgoing queues number what they are given (1 to 0xFFFC, then 1
// again) and keep each element until every user it is pending for has
// acknowledged a packet that carried it. Incoming node queues keep the
// sender's ids and the last id they accepted, so that a message repeated in
// several packets is taken once.
//
// Wire forms: a node's message list is u16 id, u16 type, the element's wire
// form, for each element, then u16 0; the session's messages are u16 wire
// size, the wire form, for each, then u16 0. Not safe for concurrent use.
class Net_MessageQueue {
public:
    Net_MessageQueue() = default;
    ~Net_MessageQueue();
    Net_MessageQueue(const Net_MessageQueue&) = delete;
    Net_MessageQueue& operator=(const Net_MessageQueue&) = delete;

    // Appends element at the tail with the next id of this queue.
    void append(Net_QueueElement* element);
    // Appends a received element with the sender's id; it becomes the last
    // accepted id.
    void appendReceived(Net_QueueElement* element, std::uint16_t id);
    // The head, removed (now the caller's); null when empty.
    Net_QueueElement* pop();
    Net_QueueElement* first() const { return head; }
    int count() const { return elements; }
    bool isEmpty() const { return head == nullptr; }

    // Writes the elements pending for the packet's recipients, in order, as a
    // node's message list, and the terminating 0. Stops at the first element
    // that does not fit (its wire size + 4 above the room less 2), so that it
    // and those behind it go into a later packet. When none was written the
    // block's header is extended over the list, so that the block is dropped
    // unless an update follows. Result: whether every pending element (and the
    // terminator) was written.
    bool writeList(Net_Packet& packet);
    // The same walk for the session block (test: wire size + 2). Result: the
    // id of the last element written, 0 when none.
    std::uint16_t writeSession(Net_Packet& packet);
    // Reads a received message list: new ids (see net_message_id_is_new) are
    // appended, seen ones stepped over. An element of unknown type is logged
    // and ends the list: the rest of the block is skipped. Result: whether
    // the list was read to its terminator (what follows it is the update).
    bool readList(Net_Packet& packet);

    // Elements not newer than id (from the head, stopping at the first newer
    // one) are acknowledged for mask and deleted when no user remains. An id
    // of 0 names no message and acknowledges nothing.
    void acknowledgeUpTo(std::uint16_t id, Net_UserMask mask);
    // Reads a sent message list and acknowledges each element it names for
    // mask, deleting those with no user left.
    void acknowledgeListed(Net_Packet& packet, Net_UserMask mask);
    // Acknowledges every element for mask, deleting those with no user left.
    void acknowledgeAll(Net_UserMask mask);

    std::uint16_t lastId() const { return counter; }
    std::uint16_t lastAccepted() const { return accepted; }
    // For tests of the id run: the counter's next append follows id.
    void setLastId(std::uint16_t id) { counter = id; }

private:
    // Unlinks element, whose predecessor is previous (null for the head).
    void unlink(Net_QueueElement* element, Net_QueueElement* previous);
    void link(Net_QueueElement* element);
    // Acknowledges elements from the head for mask, deleting those with no
    // user left; when limited, only those covered by upTo, up to the first
    // that is not.
    void acknowledgeFromHead(Net_UserMask mask, bool limited, std::uint16_t upTo);
    // Acknowledges the element of id for mask; deletes it when no user remains.
    void acknowledgeId(std::uint16_t id, Net_UserMask mask);
    // Skips a stepped-over element's type and content; false for an unknown
    // type (logged).
    static bool stepOver(Net_Packet& packet);

    Net_QueueElement* head = nullptr;
    Net_QueueElement* tail = nullptr;
    int elements = 0;
    std::uint16_t counter = 0;
    std::uint16_t accepted = 0;
};

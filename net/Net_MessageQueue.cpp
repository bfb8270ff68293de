/*
 * Keeps message elements in a singly linked list from oldest to newest and moves them to and from
 * packets. Writing leaves elements in place, so they can be sent again; only an acknowledgement
 * that leaves no user pending, a pop or the destructor takes them out. Received lists are filtered
 * against the last accepted id, so repeats are parsed past but not queued. The list writer, the
 * reader and the acknowledgement of a sent list depend on the same layout of id, type and content.
 */
#include "net/Net_MessageQueue.h"

#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/net_log.h"
#include "net/net_message_id.h"

Net_MessageQueue::~Net_MessageQueue() {
    while (head != nullptr) {
        Net_QueueElement* element = head;
        head = element->nextElement;
        delete element;
    }
}

void Net_MessageQueue::link(Net_QueueElement* element) {
    element->nextElement = nullptr;
    if (tail != nullptr) {
        tail->nextElement = element;
    } else {
        head = element;
    }
    tail = element;
    ++elements;
}

void Net_MessageQueue::append(Net_QueueElement* element) {
    if (element == nullptr) {
        return;
    }
    counter = net_next_message_id(counter);
    element->messageId = counter;
    link(element);
}

void Net_MessageQueue::appendReceived(Net_QueueElement* element, std::uint16_t id) {
    if (element == nullptr) {
        return;
    }
    element->messageId = id;
    // Moved forward with each element, so a repeat later in the same list is already recognised as
    // seen.
    accepted = id;
    link(element);
}

Net_QueueElement* Net_MessageQueue::pop() {
    Net_QueueElement* element = head;
    if (element != nullptr) {
        unlink(element, nullptr);
    }
    return element;
}

void Net_MessageQueue::unlink(Net_QueueElement* element, Net_QueueElement* previous) {
    if (previous != nullptr) {
        previous->nextElement = element->nextElement;
    } else {
        head = element->nextElement;
    }
    // Removing the tail makes its predecessor the tail; for a sole element that is null, so both
    // ends become null and link starts afresh.
    if (tail == element) {
        tail = previous;
    }
    element->nextElement = nullptr;
    --elements;
}

bool Net_MessageQueue::writeList(Net_Packet& packet) {
    bool allWritten = true;
    bool wroteAny = false;
    // Two bytes are held back for the terminating 0. An element of wire size 10 needs 14 with its
    // id and type, so the packet must have at least 16 bytes of room.
    int room = packet.room() - 2;
    Net_UserMask recipients = packet.recipients();
    for (Net_QueueElement* element = head; element != nullptr; element = element->nextElement) {
        if (!element->pendingFor(recipients)) {
            continue;
        }
        if (element->wireSize() + 4 > room) {
            allWritten = false;
            break;
        }
        packet.writeU16(element->messageId);
        packet.writeU16(element->typeId());
        element->write(packet);
        wroteAny = true;
        room = packet.room() - 2;
    }
    packet.writeU16(0);
    if (!wroteAny) {
        packet.extendHeader();
    }
    return allWritten && packet.isOk();
}

// Stopping at the first element that does not fit, rather than trying smaller ones behind it,
// keeps the returned id usable as an upper bound: no pending element before it was left out.
std::uint16_t Net_MessageQueue::writeSession(Net_Packet& packet) {
    std::uint16_t last = 0;
    int room = packet.room() - 2;
    Net_UserMask recipients = packet.recipients();
    for (Net_QueueElement* element = head; element != nullptr; element = element->nextElement) {
        if (!element->pendingFor(recipients)) {
            continue;
        }
        if (element->wireSize() + 2 > room) {
            break;
        }
        packet.writeU16(static_cast<std::uint16_t>(element->wireSize()));
        element->write(packet);
        last = element->messageId;
        room = packet.room() - 2;
    }
    packet.writeU16(0);
    return last;
}

// Must consume exactly what follows the id, or the next id would be read from the middle of an
// element. Type 1 has no content; types 2 and 5 carry a 16-bit length and that many bytes.
bool Net_MessageQueue::stepOver(Net_Packet& packet) {
    std::uint16_t type = 0;
    packet.readU16(&type);
    switch (type) {
    case 1:
        return true;
    case 2:
    case 5: {
        std::uint16_t length = 0;
        packet.readU16(&length);
        packet.skip(length);
        return true;
    }
    default:
        net_log("Hiba! Hibas uzenet tipus a bejovo sorban! %d\r\n", type);
        return false;
    }
}

bool Net_MessageQueue::readList(Net_Packet& packet) {
    std::uint16_t id = 0;
    while (packet.readU16(&id)) {
        if (id == 0) {
            return true;
        }
        if (net_message_id_is_new(id, accepted)) {
            Net_QueueElement* element = net_read_element(packet, 0);
            if (element == nullptr) {
                break;
            }
            appendReceived(element, id);
        } else if (!stepOver(packet)) {
            break;
        }
    }
    // Reached on a failed read or an element that cannot be parsed. The position within the list
    // is then unknown, so the remainder, including any update behind it, is given up.
    packet.skip(packet.bytesLeftInBlock());
    return false;
}

void Net_MessageQueue::acknowledgeFromHead(Net_UserMask mask, bool limited, std::uint16_t upTo) {
    Net_QueueElement* previous = nullptr;
    Net_QueueElement* element = head;
    while (element != nullptr && (!limited || net_message_id_covered(element->messageId, upTo))) {
        // Fetched before the element can go, because unlink clears its link and delete frees it.
        Net_QueueElement* following = element->nextElement;
        if (!element->acknowledge(mask)) {
            unlink(element, previous);
            delete element;
        } else {
            // Only a surviving element becomes the predecessor; after a removal the earlier one
            // still precedes the next.
            previous = element;
        }
        element = following;
    }
}

void Net_MessageQueue::acknowledgeUpTo(std::uint16_t id, Net_UserMask mask) {
    if (id != 0) {
        acknowledgeFromHead(mask, true, id);
    }
}

void Net_MessageQueue::acknowledgeId(std::uint16_t id, Net_UserMask mask) {
    Net_QueueElement* previous = nullptr;
    for (Net_QueueElement* element = head; element != nullptr; element = element->nextElement) {
        if (element->messageId == id) {
            if (!element->acknowledge(mask)) {
                unlink(element, previous);
                delete element;
            }
            // Leaving here also keeps the loop from advancing through an element that was just
            // deleted.
            return;
        }
        previous = element;
    }
}

void Net_MessageQueue::acknowledgeListed(Net_Packet& packet, Net_UserMask mask) {
    std::uint16_t id = 0;
    while (packet.readU16(&id) && id != 0) {
        if (!stepOver(packet)) {
            return;
        }
        // An id no longer in the queue matches nothing, so acknowledging the same list twice does
        // no harm.
        acknowledgeId(id, mask);
    }
}

void Net_MessageQueue::acknowledgeAll(Net_UserMask mask) {
    acknowledgeFromHead(mask, false, 0);
}

/*
 * Builds one outgoing packet at a time: a header, the waiting session messages, then as many node
 * blocks as fit. Acknowledgements are processed first, so the content reflects what has already
 * arrived. The node walk resumes from walkCursor, which outlives the call, so a full packet delays
 * nodes instead of starving them. Finished packets go into a newest-first list that owns them and
 * deletes the oldest, so the caller only borrows the returned pointer.
 */
#include "net/Net_Session.h"

#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/net_wire.h"

Net_Packet* Net_Session::buildPacket(Net_UserMask recipients, int capacity) {
    processAcks();
    if (capacity < kNetSmallestGamePacket) {
        return nullptr;
    }
    auto* packet = new Net_Packet(capacity);
    if (packet == nullptr) {
        return nullptr;
    }
    // A packet without capacity is dropped before nextSequence is touched, so failed builds leave
    // no gap in the numbering.
    if (packet->capacity() == 0) {
        delete packet;
        return nullptr;
    }
    packet->setIdSpace(this);
    // Bits of slots without a user are masked out: recipients 1110 with users 1010 leave 1010.
    packet->setRecipients(recipients & userSlots());
    std::uint32_t number = nextSequence++;
    packet->setSequence(number);
    packet->writeU32(localUser);
    packet->writeU32(number);
    packet->beginSessionBlock();
    packet->setLastSessionId(sessionOut.writeSession(*packet));
    writeNodeBlocks(*packet);
    packet->closeBlock();
    packet->appendChecksum();
    packet->setAcknowledged(Net_UserMask::none());
    ++builtPackets;
    builtBytes += static_cast<std::uint64_t>(packet->totalLength());
    addSent(packet);
    return packet;
}

void Net_Session::writeNodeBlocks(Net_Packet& packet) {
    int entries = nodes.capacity();
    if (walkCursor >= entries) {
        walkCursor = 0;
    }
    int start = walkCursor;
    int index = start;
    do {
        if (Net_Node* node = nodes.entryValue(index)) {
            packet.closeBlock();
            packet.beginNodeBlock(node->id());
            int written = node->writeBlock(packet, 0);
            if (written == 1) {
                // The create record stands alone; messages and the update
                // follow in a block of their own.
                packet.closeBlock();
                packet.beginNodeBlock(node->id());
                written = node->writeBlock(packet, 1);
            }
            if (written < 0) {
                // The next packet begins with this node.
                packet.cutBlock();
                walkCursor = index;
                return;
            }
        }
        // With 8 entries and a start of 6 the walk visits 6, 7, 0 and so on to 5. A full round
        // ends with the cursor where it began.
        index = (index + 1) % entries;
    } while (index != start);
    walkCursor = index;
}

void Net_Session::addSent(Net_Packet* packet) {
    packet->setNextSent(sentHead);
    sentHead = packet;
    ++sentTotal;
    if (sentTotal <= kMaxSentPackets) {
        return;
    }
    // Finds the last packet to keep: with a limit of 3, two steps from the head reach the third.
    // The list is cut there before the rest is deleted.
    Net_Packet* last = sentHead;
    for (int kept = 1; kept < kMaxSentPackets; ++kept) {
        last = last->nextSent();
    }
    Net_Packet* older = last->nextSent();
    last->setNextSent(nullptr);
    while (older != nullptr) {
        Net_Packet* following = older->nextSent();
        delete older;
        --sentTotal;
        older = following;
    }
}

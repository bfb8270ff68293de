/*
 * Works through received session messages and settles acknowledged packets, in two stages.
 * handleSessionMessages empties the incoming queue, where an acknowledgement merely marks its
 * sender on the sent packet. processAcks later walks the sent list, acknowledges the session
 * messages and node content that marked packets carried, and deletes packets that wait for nobody.
 * One slot stands for the sender of the whole queue, so the queue has to be emptied before another
 * sender's messages enter it.
 */
#include "net/Net_Session.h"

#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/net_wire.h"
#include "platform/sys_byteorder.h"

namespace {

constexpr std::uint8_t kAcknowledge = 1;
constexpr std::uint8_t kStopWaiting = 2;
constexpr std::uint8_t kNodeRemoved = 3;
constexpr std::uint8_t kAddUsers = 4;
// Kind, owner user id and local id.
constexpr int kNodeRemovedLength = 9;
// Kind and sequence number; the addressee's user id follows in our form.
constexpr int kAcknowledgeLength = 5;
constexpr int kAddressedAcknowledgeLength = 9;

} // namespace

void Net_Session::processAcks() {
    Net_Packet* previous = nullptr;
    Net_Packet* packet = sentHead;
    while (packet != nullptr) {
        // Read now because the packet may be deleted below; previous stays on the last packet
        // kept, so the list can be closed over the gap.
        Net_Packet* following = packet->nextSent();
        bool hadRecipients = !packet->recipients().isEmpty();
        Net_UserMask acknowledged = packet->acknowledged();
        if (!acknowledged.isEmpty()) {
            sessionOut.acknowledgeUpTo(packet->lastSessionId(), acknowledged);
            // Gets its users from the packet itself, so the acknowledged mask may be cleared only
            // afterwards.
            acknowledgeContent(*packet);
            Net_UserMask left = packet->recipients();
            // A packet for slots 1 and 2 acknowledged by 1 stays in the list for 2 alone.
            left.remove(acknowledged);
            packet->setRecipients(left);
            packet->setAcknowledged(Net_UserMask::none());
        }
        if (!hadRecipients || packet->recipients().isEmpty()) {
            if (previous != nullptr) {
                previous->setNextSent(following);
            } else {
                sentHead = following;
            }
            delete packet;
            --sentTotal;
        } else {
            previous = packet;
        }
        packet = following;
    }
}

void Net_Session::acknowledgeContent(Net_Packet& packet) {
    packet.readHeader(this);
    for (int key = packet.nextBlock(); key != -3; key = packet.nextBlock()) {
        // Only -3 ends the walk; other negative keys belong to no node and are passed over, as are
        // nodes removed since the packet was sent.
        if (key < 0) {
            continue;
        }
        Net_Node* node = nodeByKey(key);
        if (node == nullptr) {
            continue;
        }
        // For a create record reading goes on behind the code. A code below kNetFirstBlockCode is
        // itself the start of the content, so the position goes back for readBlock to see it
        // again.
        int contentStart = packet.position();
        std::uint16_t code = 0;
        packet.readU16(&code);
        if (code == kNetCreateRecord) {
            node->readBlock(packet, code, true);
        } else if (code < kNetFirstBlockCode) {
            packet.setPosition(contentStart);
            node->readBlock(packet, code, true);
        }
    }
}

void Net_Session::handleSessionMessages(int slot) {
    while (Net_QueueElement* element = sessionIn.pop()) {
        // The cast below relies on this test; elements of other types are deleted unread.
        if (element->typeId() == 2) {
            handleSessionMessage(*static_cast<Net_QEData*>(element), slot);
        }
        delete element;
    }
}

void Net_Session::handleSessionMessage(Net_QEData& message, int slot) {
    if (message.size() < 1) {
        return; // the block's terminator, or an empty message
    }
    std::uint8_t bytes[kAddressedAcknowledgeLength] = {};
    // A shorter message leaves zeros at the end of bytes, so the cases compare size() before they
    // use a field.
    message.read(bytes, kAddressedAcknowledgeLength);
    switch (bytes[0]) {
    case kNodeRemoved:
        if (message.size() >= kNodeRemovedLength) {
            removeNamedNode(sys_read_u32le(bytes + 1), sys_read_u32le(bytes + 5), slot);
        }
        break;
    case kAddUsers:
        // The list runs on past the bytes read so far.
        for (int at = 1; at + 4 <= message.size(); at += 4) {
            // A message of 10 bytes gives the ids at 1 and 5, and its last byte is ignored. Ids
            // known already keep their slots.
            insertUser(sys_read_u32le(message.data() + at));
        }
        break;
    case kAcknowledge:
        if (message.size() < kAcknowledgeLength) {
            return;
        }
        // A peer's answer to another user's packet of the same number is not
        // ours; the short form names nobody and is taken as ours.
        if (message.size() >= kAddressedAcknowledgeLength &&
            sys_read_u32le(bytes + 5) != localUser) {
            return;
        }
        acknowledgeSent(sys_read_u32le(bytes + 1), slot);
        break;
    case kStopWaiting:
        if (message.size() < kAcknowledgeLength) {
            return;
        }
        for (Net_Packet* packet = sentHead; packet != nullptr; packet = packet->nextSent()) {
            if (packet->sequence() == sys_read_u32le(bytes + 1)) {
                Net_UserMask left = packet->recipients();
                // The sender is dropped without acknowledging anything, so what the packet carried
                // stays pending for it. If nobody is left, the next processAcks deletes the
                // packet.
                left.remove(Net_UserMask::of(slot));
                packet->setRecipients(left);
            }
        }
        break;
    default:
        break;
    }
}

void Net_Session::removeNamedNode(std::uint32_t ownerId, std::uint32_t localId, int slot) {
    // A user removes its own nodes only; local id 0 names the root.
    if (ownerId != static_cast<std::uint32_t>(userId(slot)) || localId == 0 ||
        localId > kNetLocalIdMask) {
        return;
    }
    Net_Node* node = nodeByKey(net_node_key(slot, localId));
    if (node != nullptr) {
        node->remove();
    }
}

// Given packets 5, 6 and 7, an answer to 6 drops the sender from 5, marks it on 6 and leaves 7
// waiting. A late answer to 5 then has no effect, as the sender is no longer among its recipients.
void Net_Session::acknowledgeSent(std::uint32_t number, int slot) {
    Net_UserMask sender = Net_UserMask::of(slot);
    for (Net_Packet* packet = sentHead; packet != nullptr; packet = packet->nextSent()) {
        Net_UserMask recipients = packet->recipients();
        if (packet->sequence() < number) {
            // Its content will be seen again in the later packets.
            recipients.remove(sender);
            packet->setRecipients(recipients);
        } else if (packet->sequence() == number && recipients.intersects(sender)) {
            Net_UserMask acknowledged = packet->acknowledged();
            acknowledged.add(sender);
            packet->setAcknowledged(acknowledged);
        }
    }
}

/*
 * Turns a node into packet content and back. A local node writes either its create record or its
 * messages and update; reading delivers such content to a proxy or, for an acknowledged packet,
 * settles what was sent. Writing leaves the create-needed mask alone and the acknowledging read
 * shrinks it, so an unconfirmed create record is written again.
 */
#include "net/Net_Node.h"

#include "net/DynamicNode.h"
#include "net/Net_Packet.h"
#include "net/net_log.h"
#include "net/net_wire.h"

int Net_Node::writeBlock(Net_Packet& packet, int mode) {
    if (remote != 0) {
        return 0;
    }
    // One due recipient is enough, even when the packet's other recipients need no create record.
    if (mode == 0 && parentLink != nullptr && createNeeded.intersects(packet.recipients())) {
        packet.writeU16(kNetCreateRecord);
        packet.writeU16(createKey());
        packet.writeName(parentLink->nodeId);
        bool written = writeCreateData(packet);
        // The ok flag also catches a parent name that did not fit, which writeCreateData need not
        // report.
        return written && packet.isOk() ? 1 : -1;
    }
    if (!outgoingQueue.writeList(packet)) {
        return -1;
    }
    return writeUpdate(packet) && packet.isOk() ? 0 : -1;
}

void Net_Node::readBlock(Net_Packet& packet, std::uint16_t code, bool acknowledging) {
    if (acknowledging) {
        Net_UserMask users = packet.acknowledged();
        if (code == kNetCreateRecord) {
            createNeeded.remove(users);
        } else if (code < kNetFirstBlockCode) {
            outgoingQueue.acknowledgeListed(packet, users);
            acknowledged(packet);
        }
        return;
    }
    if (code >= kNetFirstBlockCode) {
        return;
    }
    // Tried again with each received message list, because the parent may enter the node table
    // later than this node.
    resolvePendingParent();
    if (incomingQueue.readList(packet)) {
        readUpdate(packet);
    }
}

Net_Node* Net_Node::Create(Net_Packet& packet, int remoteFlag) {
    std::uint16_t key = 0;
    packet.readU16(&key);
    Net_Node* node = nullptr;
    switch (key) {
    case 1:
        node = new Net_Node;
        break;
    case 2:
        node = new Net_RootNode;
        break;
    case 3:
        node = new DynamicNode;
        break;
    default:
        net_log("Hianyzik a Net_Node::Create metodusbol a %d. kulcs!\r\n", key);
        return nullptr;
    }
    if (node == nullptr) {
        return nullptr;
    }
    node->remote = remoteFlag;
    std::uint32_t owner = 0;
    std::uint32_t local = 0;
    packet.readU32(&owner);
    packet.readU32(&local);
    node->setPendingParent(owner, local);
    node->readCreateData(packet);
    return node;
}

/*
 * Checks a received datagram by length, checksum and format, then routes it. Out-of-band packets
 * leave early; others must come from a known remote user at that user's address before their
 * session messages and node blocks are read. Results are -2 for a malformed packet, -1 for a bad
 * checksum and 0 otherwise, so 0 also covers packets that were ignored.
 */
#include "net/Net_Session.h"

#include "net/Net_Address.h"
#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/net_log.h"
#include "net/net_packet_check.h"
#include "net/net_wire.h"
#include "platform/sys_byteorder.h"

int Net_Session::receivePacket(Net_Packet& packet, int n, const Net_IpAddress& from) {
    // Tested before verify, so the checksum is not asked to cover more bytes than the buffer
    // holds.
    if (n < kNetSmallestOutOfBand || n > packet.capacity()) {
        ++malformed;
        return -2;
    }
    if (!packet.verify(n)) {
        ++badChecksums;
        net_log_text("Hiba! CRC error!\r\n");
        return -1;
    }
    return parsePacket(packet, from);
}

int Net_Session::parsePacket(Net_Packet& packet, const Net_IpAddress& from) {
    if (!net_packet_well_formed(packet.data(), packet.totalLength())) {
        ++malformed;
        return -2;
    }
    std::uint32_t number = packet.readHeader(this);
    if (packet.isOutOfBand()) {
        takeOutOfBand(packet, from);
        return 0;
    }
    int slot = slotOf(packet.senderId());
    if (slot <= 0) {
        return 0; // an unknown sender, or this machine's own broadcast
    }
    if (!claimFrom(slot, from.ip())) {
        return 0; // in a user's name from another address
    }
    readSessionBlock(packet);
    // The acknowledgement is kind 1, the packet number in bytes 1 to 4 and the sender's id in
    // bytes 5 to 8, both little-endian. It is addressed to the sender's slot alone and waits in
    // sessionOut, from which buildPacket writes session messages.
    auto* ack = new Net_QEData(10, Net_UserMask::of(slot));
    if (ack != nullptr) {
        std::uint8_t message[9] = {1};
        sys_write_u32le(message + 1, number);
        sys_write_u32le(message + 5, packet.senderId());
        ack->write(message, 9);
        sessionOut.append(ack);
    }
    handleSessionMessages(slot);
    readNodeBlocks(packet, slot);
    return 0;
}

void Net_Session::readSessionBlock(Net_Packet& packet) {
    while (packet.bytesLeftInBlock() > 0) {
        std::uint16_t wireSize = 0;
        // The terminator is told by its position: once these two bytes are read, nothing is left
        // in the block. The size itself is not used here.
        packet.readU16(&wireSize);
        if (packet.bytesLeftInBlock() <= 0) {
            break; // the terminator
        }
        sessionIn.append(net_read_element(packet, 2));
    }
}

void Net_Session::readNodeBlocks(Net_Packet& packet, int slot) {
    for (int key = packet.nextBlock(); key != -3; key = packet.nextBlock()) {
        int contentStart = packet.position();
        std::uint16_t code = 0;
        packet.readU16(&code);
        if (code == kNetCreateRecord) {
            if (key != -2 || slotOf(packet.blockOwner()) != slot) {
                continue; // a node known already, or another owner's
            }
            Net_Node* node = Net_Node::Create(packet, 1);
            if (node == nullptr) {
                continue;
            }
            // Keeps a reference for the rest of this pass, so the node stays alive through
            // attachNode and resolvePendingParent.
            Net_NodePtr hold(node);
            attachNode(node, net_node_key(slot, packet.blockLocalId()));
            node->resolvePendingParent();
            continue;
        }
        if (code >= kNetFirstBlockCode) {
            continue;
        }
        // The bits above kNetLocalIdBits name the owner's slot, so slot 3 may update only keys
        // from 3 << kNetLocalIdBits up to the next slot's range. Key 0 is exempt and accepted from
        // whichever known user sends it.
        if (key < 0 || (key != 0 && (key >> kNetLocalIdBits) != slot)) {
            continue; // unknown, or not the sender's
        }
        Net_Node* node = nodeByKey(key);
        if (node == nullptr) {
            continue;
        }
        // Reading the code moved the position past it; readBlock gets the block from its first
        // byte again.
        packet.setPosition(contentStart);
        node->readBlock(packet, code, false);
    }
}

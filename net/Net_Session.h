#pragma once

#include "net/IdHashMap.h"
#include "net/Net_MessageQueue.h"
#include "net/Net_UserMask.h"

#include <cstdint>

class Net_IpAddress;
class Net_Node;
class Net_OobMessage;
class Net_Packet;
class Net_QEData;

// One machine's view of a LAN game: the users it knows (by 32-bit user id,
// each holding a slot 0 to 31 of this machine's user map; slot 0 is the local
// user), the tree of replicated nodes and its node table, the session's own
// reliable message queues, the game packets sent and not yet acknowledged,
// and the out-of-band messages received.
//
// Reliability comes from repetition: every reliable item (session message,
// node message, create record) goes into every game packet built for a user
// that has not yet acknowledged a packet carrying it. Session messages (byte 0
// the kind, integers little-endian): 1 acknowledges a packet (u32 sequence
// number, u32 the user it answers), 2 asks to stop waiting for a packet (u32
// sequence number).
//
// Not safe for concurrent use: the packet builder, the parser and every node
// operation must be serialised by the session's owner.
class Net_Session {
public:
    // Sent packets kept for acknowledgement at most; older ones are deleted
    // without acknowledging what they carried (it stays queued).
    static constexpr int kMaxSentPackets = 256;
    static constexpr int kMaxSlots = 32;

    // A session of user userId (0: (rand() & 0x7FFF) mod 0x3FFFFFFF + 1),
    // logged "My ID:" with the id. root takes local id 0 and enters the node
    // table, which holds a reference to it.
    Net_Session(Net_Node* root, std::uint32_t userId);
    // Deletes the sent packets and the out-of-band messages; every node still
    // in the table loses its tree links and its session, and the table's
    // references are released.
    ~Net_Session();
    Net_Session(const Net_Session&) = delete;
    Net_Session& operator=(const Net_Session&) = delete;

    std::uint32_t localUserId() const { return localUser; }

    // --- Users -----------------------------------------------------------
    // A user unknown so far takes the lowest free slot 1 to 31, and every
    // node's create record becomes due for it. Result: the user's slot; -1
    // when no slot is free or the id lies outside 1 to 0x3FFFFFFF.
    int insertUser(std::uint32_t userId);
    // The user id of a slot, or -1.
    std::int32_t userId(int slot) const;
    // The slot of a user id, or -1.
    int slotOf(std::uint32_t userId) const;
    // The slots 1 to 31 that hold users.
    Net_UserMask userSlots() const;

    // --- Nodes -----------------------------------------------------------
    // Attaches node with id, or with the next local id for -1, and enters it
    // in the node table.
    void attachNode(Net_Node* node, int id);
    // Takes the node of id out of the node table and detaches it. For a local
    // node with a positive id, the other users are told with session message
    // 3 (owner user id, local id).
    void removeNode(int id);
    // The node of a key, without a reference; null when none.
    Net_Node* nodeByKey(int key) const;
    // The node named (user id, local id) with an added reference; null when
    // the user or the node is unknown. Local id 0 names the root.
    Net_Node* findNode(std::uint32_t userId, std::uint32_t localId) const;
    Net_Node* root() const { return nodeByKey(0); }
    const IdHashMap<Net_Node*>& nodeTable() const { return nodes; }

    // --- Packets ---------------------------------------------------------
    // Runs the acknowledgement pass, then builds the next game packet for the
    // recipients that hold users: the session messages pending for them, then
    // node blocks, visiting the node table round robin from where the last
    // packet stopped. The packet (at most capacity bytes; null below 14) goes
    // to the head of the sent list, which keeps it: the caller sends its
    // bytes and never deletes it.
    Net_Packet* buildPacket(Net_UserMask recipients, int capacity);
    // The receive entry: n bytes received into packet from an address. Drops
    // and counts a datagram too short for any packet; logs "Hiba! CRC
    // error!" for a wrong checksum; else parses it. Result: 0 parsed, -1 bad
    // checksum, -2 malformed.
    int receivePacket(Net_Packet& packet, int n, const Net_IpAddress& from);
    // Takes a verified packet apart. A malformed one (net_packet_well_formed)
    // is dropped whole and counted. Out-of-band packets enter the ring; game
    // packets from senders that hold no slot, or from this machine, are
    // ignored. Result: 0, or -2 when malformed.
    int parsePacket(Net_Packet& packet, const Net_IpAddress& from);
    // For each sent packet that has been acknowledged: what it carried is
    // acknowledged for those users, who leave its recipients. Packets without
    // recipients are deleted.
    void processAcks();

    // --- Out-of-band messages --------------------------------------------
    // The oldest message of the ring, removed (now the caller's); null when
    // empty. The ring keeps the 16 newest.
    Net_OobMessage* takeOob();

    // --- Queues and state --------------------------------------------------
    Net_MessageQueue& outgoingMessages() { return sessionOut; }
    Net_MessageQueue& incomingMessages() { return sessionIn; }
    Net_Packet* sentPackets() const { return sentHead; }
    int sentCount() const { return sentTotal; }
    // Datagrams dropped as malformed.
    std::uint32_t malformedPackets() const { return malformed; }

private:
    static constexpr int kOobSlots = 16;

    // Session messages of the incoming queue, each handled once and deleted;
    // slot is the sender's.
    void handleSessionMessages(int slot);
    void handleSessionMessage(Net_QEData& message, int slot);
    // Session message 1 from slot for packet number.
    void acknowledgeSent(std::uint32_t number, int slot);
    // Reads a sent packet again and acknowledges, for its acknowledged
    // users, the node content it carried.
    void acknowledgeContent(Net_Packet& packet);
    // Reads the session block of a received game packet into the incoming
    // queue.
    void readSessionBlock(Net_Packet& packet);
    // Reads the node blocks of a received game packet from slot.
    void readNodeBlocks(Net_Packet& packet, int slot);
    // Writes the node blocks of a packet being built.
    void writeNodeBlocks(Net_Packet& packet);
    // Puts a received out-of-band packet into the ring.
    void takeOutOfBand(Net_Packet& packet, const Net_IpAddress& from);
    void addSent(Net_Packet* packet);

    std::uint32_t localUser = 0;
    IdHashMap<Net_Node*> nodes;
    IdHashMap<std::int32_t> users;
    std::int32_t nextLocalId = 0;
    Net_MessageQueue sessionOut;
    Net_MessageQueue sessionIn;
    Net_Packet* sentHead = nullptr;
    int sentTotal = 0;
    int walkCursor = 0;
    std::uint32_t nextSequence = 1;
    Net_OobMessage* oobRing[kOobSlots] = {};
    int oobWrite = 0;
    std::uint32_t malformed = 0;
};

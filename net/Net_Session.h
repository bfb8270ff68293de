#pragma once

#include "net/IdHashMap.h"
#include "net/Net_MessageQueue.h"
#include "net/Net_UserMask.h"

#include <cstdint>
#include <vector>

class Net_IpAddress;
class Net_Node;
class Net_OobMessage;
class Net_Packet;
class Net_QEData;
class Net_Thread;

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
// sequence number), 3 names a node its owner removed (u32 owner user id, u32
// local id; honoured only from that owner), 4 lists users to add (u32 each).
//
// Peers are checked: a user is bound to the IPv4 address it was first heard
// from (its join, or its first game packet after another machine named it),
// and game packets or join messages in its name from elsewhere are ignored
// and counted.
//
// The session owns its transport threads (Net_Thread): they are stopped and
// released with it. Not safe for concurrent use: the packet builder, the
// parser and every node operation are serialised by the session lock
// (net_lock.h).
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
    // Under the session lock: stops and lets go of the threads, deletes the
    // sent packets and the out-of-band messages; every node still in the
    // table loses its tree links and its session, and the table's references
    // are released.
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
    // insertUser for a user joining through this machine: when it takes a
    // new slot c, session message 4 with every other remote user's id is
    // queued for c alone, and {4, the new id} for the others (each only when
    // it names somebody). Result: the slot (also for a user known already);
    // -1 when refused.
    int addUser(std::uint32_t userId);
    // A user leaves: its slot is freed (slot 0 never is), nodes and both
    // session queues forget it, and no sent packet waits for it any more.
    // Nodes it owned stay in the tree. Result: the slot it held, or -1.
    int removeUser(std::uint32_t userId);
    // Whether a datagram from IPv4 address ip (host order) may speak for the
    // user in slot (1 to 31): a user not yet bound to an address is bound to
    // ip; another address is a claim from elsewhere, refused and counted.
    bool claimFrom(int slot, std::uint32_t ip);
    // The address the user of slot is bound to; 0 when none.
    std::uint32_t addressOf(int slot) const;
    // Datagrams and join messages refused by claimFrom.
    std::uint32_t foreignClaims() const { return foreign; }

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
    // The wire name of an attached node: the user id of its owner's slot and
    // its 26-bit local id. False (nothing written) for a node of another
    // session or a detached one.
    bool nodeName(const Net_Node* node, std::uint32_t* userId, std::uint32_t* localId) const;
    // Remote nodes taken out of the tree since the last call (each with a
    // reference, now the caller's): a removed remote node waits here for the
    // dispatch, which handles its incoming queue (its delete notice
    // included) on the game thread.
    std::vector<Net_Node*> takeRemovedRemote();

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
    // error!" for a wrong checksum (counted); else parses it. Result: 0
    // parsed, -1 bad checksum, -2 malformed.
    int receivePacket(Net_Packet& packet, int n, const Net_IpAddress& from);
    // Takes a verified packet apart. A malformed one (net_packet_well_formed)
    // is dropped whole and counted. Out-of-band packets enter the ring; game
    // packets from senders that hold no slot, from this machine, or from
    // another address than their sender's (claimFrom) are ignored. Result: 0,
    // or -2 when malformed.
    int parsePacket(Net_Packet& packet, const Net_IpAddress& from);
    // For each sent packet that has been acknowledged: what it carried is
    // acknowledged for those users, who leave its recipients. Packets without
    // recipients are deleted.
    void processAcks();

    // --- Out-of-band messages --------------------------------------------
    // The oldest message of the ring, removed (now the caller's); null when
    // empty. The ring keeps the 16 newest.
    Net_OobMessage* takeOob();
    // Stamps message with the local user id and hands it to the most
    // recently attached thread whose transport kind is the kind of the
    // message's address (IP: the send threads); deleted when none takes it.
    void sendOob(Net_OobMessage* message);

    // --- Transport threads ------------------------------------------------
    // Puts thread first in the session's list (which holds a reference) and
    // starts it with the session.
    void attachThread(Net_Thread* thread);
    // The most recently attached thread, for walks through Net_Thread::next.
    Net_Thread* firstThread() const { return threads; }
    // Whether an attached thread of transport kind 1 sends to port.
    bool sendsToPort(std::uint16_t port) const;

    // --- Queues and state --------------------------------------------------
    Net_MessageQueue& outgoingMessages() { return sessionOut; }
    Net_MessageQueue& incomingMessages() { return sessionIn; }
    Net_Packet* sentPackets() const { return sentHead; }
    // Game packets built so far, and their bytes.
    std::uint64_t packetsBuilt() const { return builtPackets; }
    std::uint64_t bytesBuilt() const { return builtBytes; }
    int sentCount() const { return sentTotal; }
    // Datagrams dropped as malformed, and for a wrong checksum.
    std::uint32_t malformedPackets() const { return malformed; }
    std::uint32_t checksumErrors() const { return badChecksums; }

private:
    static constexpr int kOobSlots = 16;

    // Session messages of the incoming queue, each handled once and deleted;
    // slot is the sender's.
    void handleSessionMessages(int slot);
    void handleSessionMessage(Net_QEData& message, int slot);
    // Session message 3 from slot: its own node of local id goes.
    void removeNamedNode(std::uint32_t ownerId, std::uint32_t localId, int slot);
    // Queues a session message of bytes for users.
    void queueSessionMessage(const std::uint8_t* bytes, int n, int capacity, Net_UserMask users);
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
    std::uint32_t badChecksums = 0;
    std::uint64_t builtPackets = 0;
    std::uint64_t builtBytes = 0;
    std::uint32_t foreign = 0;
    std::uint32_t addresses[kMaxSlots] = {};
    std::vector<Net_Node*> removedRemote;
    Net_Thread* threads = nullptr;
};

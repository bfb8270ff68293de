#pragma once

#include "net/Net_UserMask.h"

#include <cstdint>

class Net_OobMessage;
class Net_Session;

// One datagram: a byte buffer with one cursor for writing and reading, framed
// into blocks and closed by a 16-bit checksum (net_checksum of every byte
// before it). Layouts, little-endian:
//   game packet: u32 sender user id, u32 sequence number, the session block
//     (u16 length S counted from offset 8, session messages, u16 0), node
//     blocks (u16 length counted from the block's start, u32 owner user id,
//     u32 local id, u16 content code, content), u16 checksum;
//   out-of-band packet: u32 sender user id | 0x40000000, the message, u16
//     checksum.
//
// Writing never touches the last two bytes of the capacity: they are kept for
// the checksum. A write that does not fit writes nothing and clears the ok
// flag, and every write fails while it is clear, until the block is closed.
// Reading stays inside the current block: a read that would leave it copies
// nothing and puts the cursor at the block's end; blocks never reach past the
// received bytes.
//
// A built packet is kept in its session's sent list (the link, the masks and
// the last session message id belong to that list). Not safe for concurrent
// use; the session's owner serialises access.
class Net_Packet {
public:
    // An empty buffer of capacity bytes (none for 0 or less, or when the heap
    // is exhausted: every write then fails).
    explicit Net_Packet(int capacity);
    ~Net_Packet();
    Net_Packet(const Net_Packet&) = delete;
    Net_Packet& operator=(const Net_Packet&) = delete;

    // The out-of-band packet of message: capacity message length + 6, the
    // sender word, the payload and the checksum. Null when the heap is
    // exhausted.
    static Net_Packet* fromOob(const Net_OobMessage& message);

    // --- Writing ---------------------------------------------------------
    // Appends n bytes. False (nothing written, ok flag cleared) when the
    // capacity is less than cursor + n + 2, or while the ok flag is clear.
    bool write(const void* bytes, int n);
    bool writeU16(std::uint16_t value);
    bool writeU32(std::uint32_t value);
    // Appends the name of node id: the user id of the id's slot (the top six
    // bits) and its low 26 bits. Needs room 10, else clears the ok flag.
    bool writeName(int nodeId);
    // capacity - cursor - 2 while the ok flag is set, else 0.
    int room() const;
    bool isOk() const { return ok != 0; }

    // Reserves the session block's length (at offset 8) and opens the block
    // after it (header length 0).
    void beginSessionBlock();
    // Reserves a node block's length at the cursor and writes the name of
    // nodeId after it (header length 10).
    void beginNodeBlock(int nodeId);
    // Counts everything written so far in the open block as its header, so
    // that closing drops the block unless more is written.
    void extendHeader() { headerLength = cursor - blockStart; }
    // Drops the open block (the cursor goes back to its start) and sets the
    // ok flag again.
    void cutBlock();
    // Closes the open block: when the ok flag is set and something follows its
    // header, writes its length at its start; otherwise drops it. The next
    // block starts at the cursor, and the ok flag is set again.
    void closeBlock();
    // Appends the checksum of every byte written; the packet's total length
    // becomes the cursor. The last two bytes were kept for it.
    void appendChecksum();

    // --- Reading ---------------------------------------------------------
    // A received packet of n bytes: its total length becomes n and the
    // stored checksum is compared with that of bytes 0 to n - 3. False also
    // for fewer than 2 bytes or more than the capacity.
    bool verify(int n);
    // Starts reading from the first byte: reads the sender word (its bit 30
    // the out-of-band flag) and, for a game packet, the sequence number and the
    // session block length, making the session block the current block.
    // Result: the sequence number; 0 for an out-of-band packet.
    std::uint32_t readHeader(Net_Session* session);
    // Moves to the block after the current one and reads its length and name.
    // Result: -3 when it would start at or after the checksum, or when its
    // length does not fit in 12 to what is left before the checksum (the walk
    // ends there); -1 when the owner holds no slot or the local id has more
    // than 26 bits; 0 for local id 0 (the root); -2 when no node has the key slot * 2^26 + local
    // id; else that key.
    int nextBlock();
    // Copies n bytes from the cursor when they lie inside the current block;
    // otherwise copies nothing and moves the cursor to the block's end.
    bool read(void* buffer, int n);
    // A u16 or u32 from the cursor (0 when it does not lie inside the block).
    bool readU16(std::uint16_t* value);
    bool readU32(std::uint32_t* value);
    // Moves the cursor over n bytes, as read would.
    bool skip(int n);
    // End of the current block - cursor.
    int bytesLeftInBlock() const { return readStart + readLength - cursor; }
    // The block that holds the whole packet (reading from its first byte).
    void readWhole();

    // --- State -----------------------------------------------------------
    std::uint8_t* data() const { return bytes; }
    int capacity() const { return capacityBytes; }
    int totalLength() const { return total; }
    int position() const { return cursor; }
    // Moves the cursor inside the current block (to where its content
    // started, for instance); positions outside it are ignored.
    void setPosition(int at);

    bool isOutOfBand() const { return outOfBand != 0; }
    std::uint32_t senderId() const { return sender; }
    std::uint32_t sequence() const { return sequenceNumber; }
    void setSequence(std::uint32_t value) { sequenceNumber = value; }
    // The name read by the last nextBlock.
    std::uint32_t blockOwner() const { return nameOwner; }
    std::uint32_t blockLocalId() const { return nameLocal; }

    Net_Session* idSpace() const { return session; }
    void setIdSpace(Net_Session* owner) { session = owner; }
    Net_UserMask recipients() const { return recipientMask; }
    void setRecipients(Net_UserMask mask) { recipientMask = mask; }
    Net_UserMask acknowledged() const { return acknowledgedMask; }
    void setAcknowledged(Net_UserMask mask) { acknowledgedMask = mask; }
    std::uint16_t lastSessionId() const { return lastSession; }
    void setLastSessionId(std::uint16_t id) { lastSession = id; }
    Net_Packet* nextSent() const { return next; }
    void setNextSent(Net_Packet* packet) { next = packet; }

private:
    // The current block for reading: [start, start + length), cut to the
    // packet's total length.
    void setReadBlock(int start, int length);

    Net_Packet* next = nullptr;
    Net_UserMask acknowledgedMask;
    Net_UserMask recipientMask;
    std::uint8_t* bytes = nullptr;
    int capacityBytes = 0;
    std::uint32_t sender = 0;
    std::uint32_t nameOwner = 0;
    std::uint32_t nameLocal = 0;
    std::uint32_t sequenceNumber = 0;
    int blockStart = 0;
    int total = 0;
    int cursor = 0;
    int headerLength = 0;
    int readLength = 0;
    int readStart = 0;
    std::uint8_t outOfBand = 0;
    std::uint16_t lastSession = 0;
    std::uint8_t ok = 1;
    std::uint8_t sessionBlockOpen = 0; // its length field stands before its start
    Net_Session* session = nullptr;
};

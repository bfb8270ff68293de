#pragma once

#include "net/Net_Node.h"
#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"

#include <cstdint>

// A replicated node with a data block of up to 32 typed fields that its
// owner rewrites each frame and its proxies read (create key 3). Its create
// data is the GameType resource id of the bound game object, from which the
// other machines build the proxy object.
//
// Fields are declared in order with addField; each starts where the previous
// ended, and every field must start within the first 256 bytes. A local node
// allocates its block at once (allocateData); a proxy gets its block from the
// first update it receives, sized by that update. fieldPtr answers only for a
// field that lies wholly inside the block, so a proxy reads nothing before
// its first update, and an update of another size than its block is dropped.
//
// The game objects bound to the node keep weak links to it (TrackedPtr, the
// node's referrer list): the node's destruction clears them. The node also
// keeps a handle to the game object it stands for. Both, like everything of
// a node, are guarded by the session lock; a node that holds a bound handle
// dies on the game thread only (Net_Session keeps removed remote nodes for
// the dispatch).
class DynamicNode : public Net_Node, public TrackedTarget {
public:
    static constexpr int kMaxFields = 32;
    // Fields start at offsets 0 to 255.
    static constexpr int kLastFieldOffset = 255;

    DynamicNode() = default;
    // Frees the data block, empties the object handle and clears every bound
    // link.
    ~DynamicNode() override;

    // The create data: u32 GameType id. Marks that the create record went
    // out (takeCreateMark).
    bool writeCreateData(Net_Packet& packet) override;
    // Nothing while there is no block or no recipient is owed the data; false
    // when the packet has less room than the block; else the whole block, and
    // the recipients are no longer owed it.
    bool writeUpdate(Net_Packet& packet) override;
    void readCreateData(Net_Packet& packet) override;
    // The rest of the block is the update: the first one allocates the data
    // block of its size (logged "************************** " with the size);
    // one of the block's size is read (logged "Read data!"); others are
    // dropped.
    void readUpdate(Net_Packet& packet) override;
    std::uint16_t createKey() const override { return 3; }
    DynamicNode* asDynamic() override { return this; }

    // Bytes of a field kind (1 byte, 2 16-bit, 3 int, 4 8 bytes, 9 float, 10
    // 8 bytes, 12 a 16-byte text), or 0 for an unknown kind.
    static int fieldSize(int kind);
    // Declares the next field. An unknown kind logs "Hiba! DynamicNode-nal
    // nem ismert a merete az adott tipusnak!"; a 33rd field, or one that
    // would start past offset 255, is refused too. Result: the field's index,
    // or -1 when nothing was declared.
    int addField(int kind);
    // Allocates the data block of the declared size, zeroed, once (no block
    // for a size of 0), and stores the GameType id. Result 0, -1 when a block
    // exists already or the heap is exhausted.
    int allocateData(std::uint32_t gameTypeId);
    // Field i's bytes in the data block, and the data is owed to every user
    // again; null (nothing marked) when field i is not declared or does not
    // lie wholly inside the block.
    void* fieldPtr(int i);

    int fieldCount() const { return fields; }
    int fieldOffset(int i) const { return i >= 0 && i < fields ? offsets[i] : -1; }
    int fieldKind(int i) const { return i >= 0 && i < fields ? kinds[i] : 0; }
    // Bytes of the declared fields.
    int declaredSize() const { return declared; }
    // Bytes of the data block (0 without one).
    int dataSize() const { return blockSize; }
    const std::uint8_t* data() const { return block; }
    std::uint32_t gameTypeId() const { return typeId; }
    Net_UserMask dirtyFor() const { return dirty; }
    // Whether the create record went out since the last call; clears it.
    bool takeCreateMark();
    // The game objects' records bound to the node.
    int boundCount() const { return referrerCount(); }

    // The game object the node stands for (empty until bound).
    ResourceRef boundObject;

private:
    bool allocate(int size);

    std::uint8_t offsets[kMaxFields] = {};
    std::int32_t kinds[kMaxFields] = {};
    int fields = 0;
    int declared = 0;
    std::uint8_t* block = nullptr;
    int blockSize = 0;
    std::uint32_t typeId = 0;
    Net_UserMask dirty;
    std::uint32_t flags = 0;
};

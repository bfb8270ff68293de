#pragma once

#include "net/Net_UserMask.h"

#include <cstdint>

class Net_Node;
class Net_Packet;

// One item of a message queue (Net_MessageQueue). Outgoing elements carry the
// users that still have to acknowledge them; received ones carry none. The
// base element (type 1) has no content; its derived kinds are the byte
// messages (Net_QEData, type 2, and Net_QECreateInfo, type 5) and the notices
// a node puts in its own incoming queue (types 3 and 4), which never travel.
class Net_QueueElement {
public:
    Net_QueueElement() = default;
    explicit Net_QueueElement(Net_UserMask users) : users(users) {}
    virtual ~Net_QueueElement() = default;
    Net_QueueElement(const Net_QueueElement&) = delete;
    Net_QueueElement& operator=(const Net_QueueElement&) = delete;

    // Whether a user of mask has not yet acknowledged it.
    virtual bool pendingFor(Net_UserMask mask) const { return users.intersects(mask); }
    // Bytes of its wire form (what write appends).
    virtual int wireSize() const { return 0; }
    // Appends its wire form; the caller has checked the room.
    virtual void write(Net_Packet& packet) const;
    // Reads its wire form from the packet's cursor.
    virtual void read(Net_Packet& packet);
    // The users of mask have acknowledged it. Result: whether users remain.
    virtual bool acknowledge(Net_UserMask mask);
    virtual std::uint16_t typeId() const { return 1; }

    std::uint16_t id() const { return messageId; }
    Net_UserMask pendingUsers() const { return users; }
    void setPendingUsers(Net_UserMask mask) { users = mask; }
    Net_QueueElement* next() const { return nextElement; }

protected:
    Net_UserMask users;

private:
    friend class Net_MessageQueue;
    Net_QueueElement* nextElement = nullptr;
    std::uint16_t messageId = 0;
};

// A child was linked under the node whose incoming queue holds this notice;
// it holds a reference to the child.
class Net_QENewNode : public Net_QueueElement {
public:
    // Without a node logs "Hiba! A Net_QENewNode-nal nincs megadva node!".
    explicit Net_QENewNode(Net_Node* node);
    ~Net_QENewNode() override;

    bool pendingFor(Net_UserMask) const override { return false; }
    bool acknowledge(Net_UserMask) override { return true; }
    std::uint16_t typeId() const override { return 3; }
    Net_Node* node() const { return child; }

private:
    Net_Node* child;
};

// The node whose incoming queue holds this notice was removed.
class Net_QEDeleteNode : public Net_QueueElement {
public:
    bool pendingFor(Net_UserMask) const override { return false; }
    bool acknowledge(Net_UserMask) override { return true; }
    std::uint16_t typeId() const override { return 4; }
};

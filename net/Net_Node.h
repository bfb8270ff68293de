#pragma once

#include "net/Net_MessageQueue.h"
#include "net/Net_UserMask.h"

#include <cstdint>

class DynamicNode;
class Net_Packet;
class Net_QueueElement;
class Net_Session;

// A node of the replicated tree that every machine of a session holds. Each
// machine owns the nodes it created (local nodes) and keeps proxies of the
// nodes other machines created (remote nodes, made from their create records).
// A node carries reliable messages both ways (its outgoing and incoming
// queues) and a create record that tells the other machines how to build its
// proxy; derived kinds add create data and an update.
//
// Ids: slot * 2^26 + the owner's 26-bit local id, where slot is the owner's
// slot in this machine's user map (0 for local nodes); the root has id 0, a
// detached node -1. On the wire a node is named by (owner user id, local id).
//
// Nodes are reference counted and deleted at the last release. References are
// held by the session's node table, by every tree link (parent, first child,
// previous and next sibling: each link counts on the node it points to), by
// new-node notices and by outside holders (Net_NodePtr). All of it is guarded
// by the session lock (net_lock.h); nothing here is safe for concurrent use.
// A node whose last reference goes is deleted at once, but the nodes its
// destruction releases in turn are deleted one after another, not nested, so
// that a long chain dies without deep recursion.
class Net_Node {
public:
    // A detached local node with no references.
    Net_Node() = default;
    // Frees both queues and releases the links the node still holds.
    virtual ~Net_Node();
    Net_Node(const Net_Node&) = delete;
    Net_Node& operator=(const Net_Node&) = delete;

    // --- What derived kinds provide ------------------------------------
    // Appends the create data after the create record's parent name. Result:
    // whether it was written.
    virtual bool writeCreateData(Net_Packet& packet);
    // Appends the update after the message list. Result: whether it fit.
    virtual bool writeUpdate(Net_Packet& packet);
    virtual void readCreateData(Net_Packet& packet);
    virtual void readUpdate(Net_Packet& packet);
    // A sent message list of this node was acknowledged.
    virtual void acknowledged(Net_Packet& packet);
    // The key of its create record: 1 for this kind.
    virtual std::uint16_t createKey() const { return 1; }
    // The node as a DynamicNode, or null for the other kinds.
    virtual DynamicNode* asDynamic() { return nullptr; }

    // --- References ------------------------------------------------------
    // Count + 1; stores the node into out unless out is null. Result: this.
    Net_Node* addRef(Net_Node** out = nullptr);
    // Count - 1; deletes the node at 0.
    void release();
    int references() const { return refCount; }

    // --- The tree --------------------------------------------------------
    // Appends child as the last child (both links counted). When this node is
    // attached, the child is attached to the same session with a new local id.
    // A child that already has a parent is left where it is.
    void addChild(Net_Node* child);
    // With a session: Net_Session::attachNode (the node takes id, -1 for the
    // next local id, and every node reachable through its next sibling and
    // first child follows with new local ids). With null: the create-needed
    // mask is emptied, the outgoing queue dropped, and the node has id -1 and
    // no session.
    void attach(Net_Session* session, int id);
    // Removes the node and its subtree: each gets a delete notice in its
    // incoming queue, is unlinked from its parent and siblings and taken out
    // of its session. The caller's own reference stays the caller's.
    void remove();

    Net_Node* parent() const { return parentLink; }
    Net_Node* child() const { return firstChildLink; }
    Net_Node* next() const { return nextLink; }
    Net_Node* previous() const { return previousLink; }
    // The first child and the next sibling with an added reference (null when
    // none), for walks that release as they go.
    Net_Node* firstChild();
    Net_Node* nextSibling();

    int id() const { return nodeId; }
    bool isRemote() const { return remote != 0; }
    Net_Session* session() const { return attachedTo; }

    // --- Messages --------------------------------------------------------
    // Appends element to the outgoing queue with the queue's next id. An
    // element without users becomes pending for every user that holds a slot
    // now; one pending for nobody (no user holds a slot, or the node is
    // detached) is deleted. Attaching drops the queue.
    void queueMessage(Net_QueueElement* element);
    // The first incoming element, removed (now the caller's); null when none.
    Net_QueueElement* popIncoming();
    Net_MessageQueue& incoming() { return incomingQueue; }
    Net_MessageQueue& outgoing() { return outgoingQueue; }

    // --- Create records --------------------------------------------------
    // The users of mask need the create record (again).
    void needsCreate(Net_UserMask mask) { createNeeded.add(mask); }
    // The users of mask are gone: they need nothing more from this node.
    void forgetUsers(Net_UserMask mask);
    Net_UserMask createNeededFor() const { return createNeeded; }

    // --- Packets ---------------------------------------------------------
    // Writes the node's content into the open block of a packet being built
    // (its header is written). mode 0: a local node whose create record is due
    // for a recipient writes it and answers 1 (asking for a second block),
    // -1 when it did not fit; otherwise, and in mode 1, writes its pending
    // messages and its update: 0, or -1 when they did not fit. A remote node
    // writes nothing (0).
    int writeBlock(Net_Packet& packet, int mode);
    // Reads the content of a block of this node at the packet's cursor (the
    // content code). Received (acknowledging false): a message list goes into
    // the incoming queue, then the update is read; a pending parent is
    // resolved first. Acknowledging, for the packet's acknowledged users: a
    // create record is no longer needed by them, a message list's elements
    // are acknowledged for them.
    void readBlock(Net_Packet& packet, std::uint16_t code, bool acknowledging);
    // A remote node from a create record at the packet's cursor (after the
    // code): the create key chooses the kind (1 Net_Node, 2 Net_RootNode, 3
    // DynamicNode),
    // then the parent's name becomes the pending parent and the create data
    // is read. Another key logs "Hianyzik a Net_Node::Create metodusbol a "
    // with the key and gives null. The node has no references yet.
    static Net_Node* Create(Net_Packet& packet, int remoteFlag);

    // Links a remote node under its parent once the parent is known: nothing
    // while no parent name is pending, its owner holds no slot or the parent
    // is not in the node table (it stays pending). A parent that is the node
    // itself or lies below it is refused too (it stays pending). Otherwise the
    // node becomes the parent's last child, the parent's incoming queue gets
    // a new-node notice and the pending name is cleared.
    void resolvePendingParent();
    bool hasPendingParent() const { return pendingLocal >= 0; }
    void setPendingParent(std::uint32_t ownerUserId, std::uint32_t localId);

private:
    friend class Net_Session;

    // Appends child as the last child; both links are counted.
    void linkChild(Net_Node* child);
    // Takes the node out of its parent's child list and its siblings' links,
    // releasing the references of every link involved; the node is deleted
    // when they were its last.
    void unlinkFromTree();
    // One node of remove: its delete notice, its tree links and its session.
    void removeOne();
    // The session's end: drops every tree link the node holds and forgets
    // the session, queuing nothing.
    void dropLinks();
    // Attaching one node (Net_Session::attachNode walks the others): the
    // create-needed mask is emptied and the outgoing queue dropped; a node
    // attached to another session is first taken out there; then it takes id
    // and session, and its create record is due for every user holding a slot.
    void attachOne(Net_Session* session, int id);

    int refCount = 0;
    int remote = 0;
    int nodeId = -1;
    std::uint32_t pendingOwner = 0;
    std::int64_t pendingLocal = -1; // -1: no parent pending
    Net_Node* parentLink = nullptr;
    Net_Node* firstChildLink = nullptr;
    Net_Node* previousLink = nullptr;
    Net_Node* nextLink = nullptr;
    Net_Session* attachedTo = nullptr;
    Net_MessageQueue incomingQueue;
    Net_MessageQueue outgoingQueue;
    Net_UserMask createNeeded;
    // The next node to delete after this one (release's list).
    Net_Node* doomedNext = nullptr;
};

// The session's root (local id 0; create key 2). Remote trees hang below the
// receiving machine's root.
class Net_RootNode : public Net_Node {
public:
    std::uint16_t createKey() const override { return 2; }
};

// An owning handle of one node reference.
class Net_NodePtr {
public:
    Net_NodePtr() = default;
    // Takes a reference to node (null holds nothing).
    explicit Net_NodePtr(Net_Node* node) : held(node != nullptr ? node->addRef() : nullptr) {}
    ~Net_NodePtr() { reset(); }
    Net_NodePtr(const Net_NodePtr&) = delete;
    Net_NodePtr& operator=(const Net_NodePtr&) = delete;

    // Drops the reference held, if any; the handle is empty afterwards.
    void reset() {
        if (held != nullptr) {
            Net_Node* node = held;
            held = nullptr;
            node->release();
        }
    }
    // Holds node instead (taking a reference).
    void reset(Net_Node* node) {
        Net_Node* old = held;
        held = node != nullptr ? node->addRef() : nullptr;
        if (old != nullptr) {
            old->release();
        }
    }
    Net_Node* get() const { return held; }
    Net_Node* operator->() const { return held; }

private:
    Net_Node* held = nullptr;
};

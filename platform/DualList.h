#pragma once

// Intrusive lists whose elements can be in two lists at once: a DualListNode
// has two link pairs, slot 0 and slot 1, and each DualList chains its elements
// through one slot or both, every slot between the same two sentinels with the
// invariants of T_List per slot. The resource tree keeps children through
// slot 0; type lists and similar second memberships use slot 1.
//
// A list does not own its elements. Its destruction unlinks every element of
// its slot-0 chain from both slots and every element of its slot-1 chain from
// slot 1, so no node is left pointing at the dead list. Not safe for concurrent
// use. A slot argument is 0 or 1.

class DualList;

class DualListNode {
public:
    DualListNode() = default;
    // Unlinks both slots.
    virtual ~DualListNode();
    DualListNode(const DualListNode&) = delete;
    DualListNode& operator=(const DualListNode&) = delete;

    // The following element in that slot, or null at the end or in no list.
    // Inline: walks over the resource tree's child lists step through it.
    DualListNode* next(int slot) const {
        DualListNode* following = links[slot].next;
        if (following == nullptr || following->links[slot].next == nullptr) {
            return nullptr;
        }
        return following;
    }
    // Joins the slot's neighbours when both exist and clears the slot's links.
    void unlinkSlot(int slot);
    // unlinkSlot of both slots.
    void unlink();
    bool isLinked(int slot) const {
        return links[slot].next != nullptr || links[slot].previous != nullptr;
    }

private:
    friend class DualList;
    struct Links {
        DualListNode* next = nullptr;
        DualListNode* previous = nullptr;
    };
    Links links[2];
};

class DualList {
public:
    DualList();
    virtual ~DualList();
    DualList(const DualList&) = delete;
    DualList& operator=(const DualList&) = delete;

    // Links head and tail to each other in both slots, forgetting any elements.
    void linkSentinels();
    // Links node before the tail in that slot; the node must not be linked in it.
    void append(int slot, DualListNode* node);
    void appendSlot0(DualListNode* node) { append(0, node); }
    bool isEmpty(int slot) const { return head.links[slot].next == &tail; }
    // The first element in that slot, or null when the slot's chain is empty.
    DualListNode* first(int slot) const;

private:
    DualListNode head;
    DualListNode tail;
};

/*
 * Keeps two independent chains per node, one per slot, between a head and tail embedded in the
 * list. Linking and unlinking touch only neighbours' links in the same slot, so leaving one chain
 * does not disturb the other. The null links on the outer sides of the sentinels mark the ends of
 * a chain.
 */
#include "platform/DualList.h"

DualListNode::~DualListNode() {
    unlink();
}

void DualListNode::unlinkSlot(int slot) {
    Links& own = links[slot];
    // A sentinel or an unlinked node lacks a neighbour, so it skips the joining and only gets its
    // links cleared.
    if (own.next != nullptr && own.previous != nullptr) {
        own.next->links[slot].previous = own.previous;
        own.previous->links[slot].next = own.next;
    }
    own.next = nullptr;
    own.previous = nullptr;
}

void DualListNode::unlink() {
    unlinkSlot(0);
    unlinkSlot(1);
}

DualList::DualList() {
    linkSentinels();
}

DualList::~DualList() {
    while (DualListNode* node = first(0)) {
        node->unlink();
    }
    // Elements reached only through slot 1 would otherwise keep links into the
    // dead sentinels, and their later unlink would write into freed memory.
    while (DualListNode* node = first(1)) {
        node->unlinkSlot(1);
    }
    head.unlink();
    tail.unlink();
}

void DualList::linkSentinels() {
    for (int slot = 0; slot < 2; ++slot) {
        head.links[slot].previous = nullptr;
        head.links[slot].next = &tail;
        tail.links[slot].previous = &head;
        tail.links[slot].next = nullptr;
    }
}

void DualList::append(int slot, DualListNode* node) {
    // In an empty chain this is the head, so the first element needs no special case.
    DualListNode* last = tail.links[slot].previous;
    node->links[slot].previous = last;
    node->links[slot].next = &tail;
    last->links[slot].next = node;
    tail.links[slot].previous = node;
}

DualListNode* DualList::first(int slot) const {
    return isEmpty(slot) ? nullptr : head.links[slot].next;
}

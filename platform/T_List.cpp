/*
 * Links and unlinks nodes by rewriting neighbour pointers. The two sentinels give every element a
 * neighbour on both sides, so insertion needs no case for an empty list or an end.
 */
#include "platform/T_List.h"

T_ListNode::~T_ListNode() {
    unlink();
}

T_ListNode* T_ListNode::unlink() {
    // A sentinel or an unlinked node lacks a neighbour, so nothing is joined; this also makes a
    // second unlink harmless.
    if (nextNode != nullptr && previousNode != nullptr) {
        nextNode->previousNode = previousNode;
        previousNode->nextNode = nextNode;
    }
    nextNode = nullptr;
    previousNode = nullptr;
    return this;
}

void T_ListNode::insertBefore(T_ListNode* node) {
    node->previousNode = previousNode;
    node->nextNode = this;
    // Must come before previousNode is overwritten, since it reaches the old predecessor through
    // it.
    previousNode->nextNode = node;
    previousNode = node;
}

void T_ListNode::insertAfter(T_ListNode* node) {
    node->nextNode = nextNode;
    node->previousNode = this;
    nextNode->previousNode = node;
    nextNode = node;
}

T_List::T_List() {
    initLinks();
}

T_List::~T_List() {
    // Each unlink makes the following element the first, until head meets tail.
    while (T_ListNode* node = first()) {
        node->unlink();
    }
    unlinkSentinels();
}

void T_List::initLinks() {
    head.previousNode = nullptr;
    head.nextNode = &tail;
    tail.previousNode = &head;
    tail.nextNode = nullptr;
}

void T_List::unlinkSentinels() {
    head.unlink();
    tail.unlink();
}

void T_List::append(T_ListNode* node) {
    T_ListNode* last = tail.previousNode;
    node->previousNode = last;
    node->nextNode = &tail;
    last->nextNode = node;
    tail.previousNode = node;
}

void T_List::prepend(T_ListNode* node) {
    T_ListNode* first = head.nextNode;
    node->nextNode = first;
    node->previousNode = &head;
    first->previousNode = node;
    head.nextNode = node;
}

#pragma once

// The intrusive doubly linked list of the system. The links live inside the
// elements (every element derives from T_ListNode) and the list holds only its
// two sentinel nodes, so appending, unlinking and iterating never allocate.
//
// Invariants: head.previous and tail.next are null; an empty list has
// head.next == tail and tail.previous == head. A node is a real element exactly
// when its next link is not null (only the tail sentinel has none), which is how
// iteration stops without knowing the list. A node in no list has null links.
//
// This general list does not own its elements: its destruction unlinks them and
// leaves them alive. The script machine's list (T_VmList) deletes them instead.
// Neither is safe for concurrent use; the owner serialises access.

class T_List;

// Base of every list element. Deleting an element through its virtual
// destructor takes it out of its list first.
class T_ListNode {
public:
    T_ListNode() = default;
    virtual ~T_ListNode();
    T_ListNode(const T_ListNode&) = delete;
    T_ListNode& operator=(const T_ListNode&) = delete;

    // The following element, or null when this is the last one or in no list.
    // Inline: the interpreter's walk asks for it on every step.
    T_ListNode* next() const {
        return nextNode == nullptr || nextNode->nextNode == nullptr ? nullptr : nextNode;
    }
    // Joins the neighbours when the node has both, clears its links in any
    // case. Result: this node.
    T_ListNode* unlink();
    // Link node, which must be in no list, just before (after) this element,
    // which must be in a list.
    void insertBefore(T_ListNode* node);
    void insertAfter(T_ListNode* node);
    // Whether the node has any link (is an element or a linked sentinel).
    bool isLinked() const { return nextNode != nullptr || previousNode != nullptr; }

private:
    friend class T_List;
    T_ListNode* nextNode = nullptr;
    T_ListNode* previousNode = nullptr;
};

class T_List {
public:
    T_List();
    virtual ~T_List();
    T_List(const T_List&) = delete;
    T_List& operator=(const T_List&) = delete;

    // Links head to tail again, forgetting any elements without touching them;
    // for an owner that sets the list's memory up itself.
    void initLinks();
    bool isEmpty() const { return head.nextNode == &tail; }
    // The first element, or null for an empty list.
    T_ListNode* first() const { return isEmpty() ? nullptr : head.nextNode; }
    // Links node before the tail sentinel. The node must be in no list.
    void append(T_ListNode* node);
    // Links node after the head sentinel. The node must be in no list.
    void prepend(T_ListNode* node);

protected:
    // Unlinks both sentinels; the list must be empty. Run by destructors.
    void unlinkSentinels();

private:
    T_ListNode head;
    T_ListNode tail;
};

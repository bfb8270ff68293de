#pragma once

#include "platform/T_List.h"

// The list-element variant of the script machine: the same links and list
// operations as T_ListNode, with two more virtual operations, a hook that
// assignments call and kind(), which tells values (1) and variables (2) apart
// from every other element (0).
class T_VmListNode : public T_ListNode {
public:
    // Called when a value is assigned to the element; does nothing here.
    virtual void hook(void* argument);
    virtual int kind() const;
};

// The script machine's list owns its elements: its destruction deletes every
// element through its virtual destructor, first to last.
class T_VmList : public T_List {
public:
    T_VmList() = default;
    ~T_VmList() override;
};

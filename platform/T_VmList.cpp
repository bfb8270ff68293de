#include "platform/T_VmList.h"

void T_VmListNode::hook(void*) {}

int T_VmListNode::kind() const {
    return 0;
}

T_VmList::~T_VmList() {
    // Each element's destructor unlinks it, so the next first() is the next one.
    while (T_ListNode* node = first()) {
        delete node;
    }
    unlinkSentinels();
}

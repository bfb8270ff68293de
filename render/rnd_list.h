#pragma once

class T_List;
class T_ListNode;

// Links node (in no list) into list just before the element before, or at the
// end when before is null. The list keeps only append, so the elements from
// before on are moved behind node in their order; nothing is allocated.
void rnd_list_insert_before(T_List& list, T_ListNode* before, T_ListNode* node);

// The element of list just before node, or the last element for null; null
// when node is the first (or the list is empty).
T_ListNode* rnd_list_previous(const T_List& list, const T_ListNode* node);

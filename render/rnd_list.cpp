/*
 * Adds insertion before an element and a backward step to a list, using only append, unlink and
 * forward links.
 */
#include "render/rnd_list.h"

#include "platform/T_List.h"

void rnd_list_insert_before(T_List& list, T_ListNode* before, T_ListNode* node) {
    list.append(node);
    T_ListNode* moving = before;
    // Stops at node, the old end. Inserting N before B in A B C goes A B C N, A C N B, A N B C.
    while (moving != nullptr && moving != node) {
        T_ListNode* following = moving->next();
        moving->unlink();
        list.append(moving);
        moving = following;
    }
}

T_ListNode* rnd_list_previous(const T_List& list, const T_ListNode* node) {
    T_ListNode* previous = nullptr;
    for (T_ListNode* element = list.first(); element != nullptr; element = element->next()) {
        if (element == node) {
            return previous;
        }
        previous = element;
    }
    return node == nullptr ? previous : nullptr;
}

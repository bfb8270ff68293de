/*
 * Frees what a slot owns and searches its entry lists. A match needs the same part type and the
 * same slot id, so an attach entry (7, 2) and a compatible entry (7, 3) share nothing.
 */
#include "vehicles/PartSlot.h"

namespace {

// Relies on a node's destructor unlinking it from the list, since each pass asks for the first
// node again.
void delete_all(T_List& list) {
    while (T_ListNode* node = list.first()) {
        delete node;
    }
}

} // namespace

PartSlot::~PartSlot() {
    delete_all(bolts);
    delete_all(attach);
    delete_all(compatible);
    delete flap;
}

bool PartSlot::listNames(const T_List& list, int32_t type, int32_t slot) {
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        if (static_cast<SlotPartEntry*>(node)->names(type, slot)) {
            return true;
        }
    }
    return false;
}

bool PartSlot::listsShare(const T_List& attach, const T_List& compatible) {
    for (T_ListNode* node = attach.first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<SlotPartEntry*>(node);
        if (listNames(compatible, entry->partType, entry->slotId)) {
            return true;
        }
    }
    return false;
}

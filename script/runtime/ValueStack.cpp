/*
 * Manages the operand stack's memory: a block of entries that doubles when full and in which every
 * slot, used or not, is a constructed Entry.
 */
#include "script/runtime/ValueStack.h"

#include "platform/ErrorLog.h"
#include "platform/sys_blocks.h"

#include <new>

namespace {

// Room for the operands of a short expression at once.
constexpr int kFirstRoom = 4;

} // namespace

ValueStack::~ValueStack() {
    // Runs to room, not used, because grow constructs the spare slots too.
    for (int i = 0; i < room; ++i) {
        entries[i].~Entry();
    }
    sys_block_give(entries, static_cast<std::size_t>(room) * sizeof(Entry));
}

// Room goes 0, 4, 8, 16. Pointers to values held in place end here, while pushed Variables stay
// where they are.
void ValueStack::grow() {
    int grown = room == 0 ? kFirstRoom : room * 2;
    auto* moved =
        static_cast<Entry*>(sys_block_take(static_cast<std::size_t>(grown) * sizeof(Entry)));
    for (int i = 0; i < grown; ++i) {
        new (&moved[i]) Entry;
    }
    for (int i = 0; i < used; ++i) {
        moved[i].value.setType(entries[i].value.getType());
        moved[i].value.setPayload(entries[i].value.getPayload());
        moved[i].variable = entries[i].variable;
    }
    for (int i = 0; i < room; ++i) {
        entries[i].~Entry();
    }
    sys_block_give(entries, static_cast<std::size_t>(room) * sizeof(Entry));
    entries = moved;
    room = grown;
}

void ValueStack::underflow() {
    ErrorLog::report(-1, "!T_Container: underflow");
}

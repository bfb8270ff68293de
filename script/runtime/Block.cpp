/*
 * Stores a block's variables and finds them by name or position. The items array lists them in
 * order of addition, whether they were built in the block's own piece or on the heap. Growth moves
 * only that pointer array, so the variables keep their addresses, and isOwn later decides by
 * address how each one is ended.
 */
#include "script/runtime/Block.h"

#include "platform/sys_blocks.h"
#include "platform/sys_text.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"

#include <new>

namespace {

bool same_name(const char* a, const char* b) {
    return a != nullptr && b != nullptr && sys_strcmp_case(a, b, false) == 0;
}

std::size_t bytes_of(int count) {
    return static_cast<std::size_t>(count) * sizeof(Variable*);
}

} // namespace

Block::Block(JavaMachine* owner) : machine(owner) {}

bool Block::isOwn(const Variable* variable) const {
    // Without own storage the range is empty, so every variable counts as a heap one.
    return variable >= own && variable < own + ownRoom;
}

Block::~Block() {
    for (int i = 0; i < variableCount; ++i) {
        if (isOwn(items[i])) {
            // An own variable's memory is part of the block's piece, so only its destructor may
            // run here.
            items[i]->~Variable();
        } else {
            delete items[i];
        }
    }
    if (!itemsInPiece) {
        sys_block_give(items, bytes_of(room));
    }
}

namespace {

std::size_t piece_bytes(int count) {
    // The piece holds the Block, then count pointers, then count variables; make and destroy must
    // agree on this size.
    return sizeof(Block) + static_cast<std::size_t>(count) * (sizeof(Variable*) + sizeof(Variable));
}

} // namespace

Block* Block::make(JavaMachine* owner, int count) {
    int room = count > 0 ? count : 0;
    void* piece = sys_block_take(piece_bytes(room));
    auto* block = ::new (piece) Block(owner);
    auto* base = static_cast<unsigned char*>(piece) + sizeof(Block);
    block->items = reinterpret_cast<Variable**>(base);
    block->room = room;
    block->itemsInPiece = true;
    block->own =
        reinterpret_cast<Variable*>(base + static_cast<std::size_t>(room) * sizeof(Variable*));
    block->ownRoom = room;
    return block;
}

void Block::destroy(Block* block) {
    if (block == nullptr) {
        return;
    }
    // Computed before the destructor ends the members. It uses ownRoom, which stays as made,
    // because grow changes room.
    std::size_t bytes = piece_bytes(block->ownRoom);
    block->~Block();
    sys_block_give(block, bytes);
}

Variable* Block::appendNew(const char* type, const char* name, bool checked) {
    if (checked && getAt(indexOf(name)) != nullptr) {
        vm_fatal("redefinition of block variable \"%s\"", name);
        return nullptr;
    }
    Variable* variable =
        ownUsed < ownRoom ? ::new (&own[ownUsed++]) Variable(type, name) : new Variable(type, name);
    append(variable);
    return variable;
}

void Block::grow(int wanted) {
    if (wanted <= room) {
        return;
    }
    // Doubling keeps repeated additions cheap: room 4 with 5 wanted becomes 8, while room 0 with 1
    // wanted becomes 1.
    int grown = room * 2 > wanted ? room * 2 : wanted;
    auto* moved = static_cast<Variable**>(sys_block_take(bytes_of(grown)));
    for (int i = 0; i < variableCount; ++i) {
        moved[i] = items[i];
    }
    // A pointer array inside the piece cannot be given back alone; it stays unused until destroy.
    // The flag has to be tested before it is cleared below.
    if (!itemsInPiece) {
        sys_block_give(items, bytes_of(room));
    }
    itemsInPiece = false;
    items = moved;
    room = grown;
}

void Block::buildIndex() {
    // The index is no separate structure, only this flag and the counters; indexOf walks the list
    // either way.
    indexed = true;
    threshold = 0;
    lookups = 0;
}

void Block::dropIndex() {
    indexed = false;
}

bool Block::add(Variable* variable) {
    if (variable != nullptr) {
        if (getAt(indexOf(variable->getName())) != nullptr) {
            vm_fatal("redefinition of block variable \"%s\"", variable->getName());
            return false;
        }
        grow(variableCount + 1);
        items[variableCount++] = variable;
    }
    dropIndex();
    lookups = 0;
    threshold = 1;
    return true;
}

void Block::append(Variable* variable) {
    grow(variableCount + 1);
    items[variableCount++] = variable;
    dropIndex();
    lookups = 0;
    threshold = 1;
}

int Block::indexOf(const char* name) {
    countLookup();
    for (int i = 0; i < variableCount; ++i) {
        if (same_name(items[i]->getName(), name)) {
            return i;
        }
    }
    return -1;
}

Variable* Block::get(const char* name) {
    // A missing name passes -1 on to getAt, which turns it into null.
    return getAt(indexOf(name));
}

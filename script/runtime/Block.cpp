#include "script/runtime/Block.h"

#include "platform/sys_blocks.h"
#include "platform/sys_text.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"

namespace {

bool same_name(const char* a, const char* b) {
    return a != nullptr && b != nullptr && sys_strcmp_case(a, b, false) == 0;
}

std::size_t bytes_of(int count) {
    return static_cast<std::size_t>(count) * sizeof(Variable*);
}

} // namespace

Block::Block(JavaMachine* owner) : machine(owner) {}

Block::~Block() {
    for (int i = 0; i < variableCount; ++i) {
        delete items[i];
    }
    sys_block_give(items, bytes_of(room));
}

void Block::grow(int wanted) {
    if (wanted <= room) {
        return;
    }
    int grown = room * 2 > wanted ? room * 2 : wanted;
    auto* moved = static_cast<Variable**>(sys_block_take(bytes_of(grown)));
    for (int i = 0; i < variableCount; ++i) {
        moved[i] = items[i];
    }
    sys_block_give(items, bytes_of(room));
    items = moved;
    room = grown;
}

void Block::reserve(int count) {
    grow(count);
}

void Block::buildIndex() {
    indexed = true;
    threshold = 0;
    lookups = 0;
}

void Block::dropIndex() {
    indexed = false;
}

void Block::add(Variable* variable) {
    if (variable != nullptr) {
        if (getAt(indexOf(variable->getName())) != nullptr) {
            vm_fatal("redefinition of block variable \"%s\"", variable->getName());
            return;
        }
        grow(variableCount + 1);
        items[variableCount++] = variable;
    }
    dropIndex();
    lookups = 0;
    threshold = 1;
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
    return getAt(indexOf(name));
}

/*
 * Holds a class's trees in order, frees them, and turns them into bytes and back. Reading builds
 * each tree, then hands it to append, which owns it from then on.
 */
#include "script/runtime/TreeTable.h"

#include "platform/sys_byteorder.h"
#include "script/compiler/ATree.h"

namespace {

// The smallest serialised tree: a node without payload or children.
constexpr int kSmallestTree = 12;

} // namespace

TreeTable::~TreeTable() {
    for (int i = 0; i < trees.count(); ++i) {
        delete at(i);
    }
}

ATree* TreeTable::at(int position) const {
    return static_cast<ATree*>(trees.get(position));
}

int TreeTable::append(ATree* tree) {
    if (tree == nullptr || trees.push(tree) != 0) {
        delete tree;
        return -1;
    }
    // Counted after the push, so the first tree, at position 0, gets number 1.
    return trees.count();
}

int TreeTable::ioSize() const {
    int size = 4;
    for (int i = 0; i < trees.count(); ++i) {
        size += at(i)->ioSize();
    }
    return size;
}

int TreeTable::ioWrite(std::uint8_t* buffer) const {
    sys_write_u32le(buffer, static_cast<std::uint32_t>(trees.count()));
    int offset = 4;
    for (int i = 0; i < trees.count(); ++i) {
        offset += at(i)->ioWrite(buffer + offset);
    }
    return offset;
}

int TreeTable::ioRead(const std::uint8_t* buffer, int available) {
    if (available < 4) {
        return IO_TRUNCATED;
    }
    std::uint32_t total = sys_read_u32le(buffer);
    // Bounds the count before any tree is allocated: 28 available bytes leave 24, room for at most
    // 2 trees, so a count of 3 is refused.
    if (total > static_cast<std::uint32_t>((available - 4) / kSmallestTree)) {
        return IO_TRUNCATED;
    }
    int used = 4;
    for (std::uint32_t i = 0; i < total; ++i) {
        auto* tree = new ATree;
        if (tree == nullptr) {
            return IO_DAMAGED;
        }
        int size = tree->ioRead(buffer + used, available - used);
        if (size < 0) {
            delete tree;
            return size;
        }
        // On failure append has already deleted the tree; those read earlier stay in the table
        // until its destructor.
        if (append(tree) < 0) {
            return IO_DAMAGED;
        }
        used += size;
    }
    return used;
}

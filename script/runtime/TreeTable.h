#pragma once

#include "platform/T_Container.h"
#include "script/runtime/IoObject.h"

class ATree;

// The code trees of a class: method bodies and field initialisers, which the
// field and method tables address from 1. Serialised as u32 count, then each
// tree. Owns its trees.
class TreeTable : public IoObject {
public:
    TreeTable() = default;
    ~TreeTable() override;
    TreeTable(const TreeTable&) = delete;
    TreeTable& operator=(const TreeTable&) = delete;

    int count() const { return trees.count(); }
    // The tree at 0-based position, or null.
    ATree* at(int position) const;
    // Takes tree over. Result: its 1-based number, or -1 when the heap is full
    // (the tree is then deleted).
    int append(ATree* tree);

    int ioSize() const override;
    int ioWrite(std::uint8_t* buffer) const override;
    int ioRead(const std::uint8_t* buffer, int available) override;

private:
    T_Container trees;
};

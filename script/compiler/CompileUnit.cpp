/*
 * Owns one class's pools, tables and code trees, where trees are numbered from 1 in the order they
 * were added, can be swapped in place, and leave together through takeTrees, which empties the
 * container so that the destructor cannot delete them again.
 */
#include "script/compiler/CompileUnit.h"

#include "script/compiler/ATree.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"

CompileUnit::CompileUnit()
    : namePool(new ConstantPool), finalPool(new ConstantPool), methods(new MethodTable),
      fields(new FieldTable) {}

CompileUnit::~CompileUnit() {
    for (int i = 0; i < trees.count(); ++i) {
        delete static_cast<ATree*>(trees.get(i));
    }
    delete classTree;
    delete methods;
    delete fields;
    delete namePool;
    delete finalPool;
}

int CompileUnit::addTree(ATree* tree) {
    if (trees.push(tree) != 0) {
        delete tree;
        return 0;
    }
    return trees.count();
}

void CompileUnit::setTree(int number, ATree* tree) {
    // The container has no setter: rebuild the slot by popping and pushing
    // back, which keeps every other tree where it was.
    T_Container later;
    // With four trees and number 2, trees 4 and 3 move to later, 2 is dropped, then the new tree,
    // 3 and 4 are pushed. The old pointer is not returned, so the caller must fetch it first.
    while (trees.count() > number) {
        later.push(trees.pop());
    }
    trees.pop();
    trees.push(tree);
    while (later.count() > 0) {
        trees.push(later.pop());
    }
}

TreeTable* CompileUnit::takeTrees() {
    auto* table = new TreeTable;
    for (int i = 0; i < trees.count(); ++i) {
        auto* tree = static_cast<ATree*>(trees.get(i));
        if (table == nullptr) {
            delete tree;
        } else {
            table->append(tree);
        }
    }
    while (trees.count() > 0) {
        trees.pop();
    }
    return table;
}

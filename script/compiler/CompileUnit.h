#pragma once

#include "platform/T_Container.h"
#include "platform/T_VmList.h"
#include "script/runtime/RecordTable.h"

class ATree;
class ConstantPool;

// One class declaration of the file being compiled. The first pass fills the
// tables and takes the class's trees out of the syntax tree; the second pass
// rewrites the trees; then the unit is written and deleted. Owned by its
// compilation's unit list.
class CompileUnit : public T_VmListNode {
public:
    CompileUnit();
    ~CompileUnit() override;
    CompileUnit(const CompileUnit&) = delete;
    CompileUnit& operator=(const CompileUnit&) = delete;

    // The unit's code tree of 1-based number, or null.
    ATree* tree(int number) const { return static_cast<ATree*>(trees.get(number - 1)); }
    // Takes tree over. Result: its 1-based number, or 0 when the heap is full
    // (the tree is then deleted).
    int addTree(ATree* tree);
    // Puts tree in place of the tree of number, which then belongs to the
    // caller.
    void setTree(int number, ATree* tree);
    // Hands every tree over to a new TreeTable (null when the heap is full;
    // the trees are then deleted).
    class TreeTable* takeTrees();

    ConstantPool* namePool;  // names of the trees while compiling
    ConstantPool* finalPool; // the class's "CONS"
    int thisIndex = -1;      // CPN_CLASS of the class in the final pool
    int superIndex = -1;     // CPN_CLASS of the superclass, -1 for the root
    ATree* classTree = nullptr;
    MethodTable* methods;
    FieldTable* fields;

private:
    T_Container trees;
};

// The units of one running compilation; an entry
// of the compiler's list of running compilations.
class Compilation : public T_VmListNode {
public:
    T_VmList units;
};

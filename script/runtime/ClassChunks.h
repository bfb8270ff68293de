#pragma once

#include "script/runtime/RecordTable.h"

class ATree;
class ConstantPool;
class TreeTable;

// The records of one class as its chunks carry them: what the class writer
// writes and what the chunk reader hands to the class loader.
struct ClassChunks {
    ATree* classTree = nullptr;     // the file's JT_IMPORTS node
    ConstantPool* pool = nullptr;   // "CONS"
    TreeTable* trees = nullptr;     // the tree table of "TREE"
    FieldTable* fields = nullptr;   // "FILD", or none
    MethodTable* methods = nullptr; // "MTHD", or none
    int thisIndex = 0;              // "CLSS": this class's CPN_CLASS entry
    int superIndex = -1;            // "CLSS": the superclass's, -1 for none
};

#pragma once

#include "platform/T_VmList.h"

class JavaMachine;
class Variable;

// A scope of named variables: the statics of a class, the fields of an
// instance, the two built-in variables of an array. Variables keep the
// position they were added at (0 .. count-1) and are never removed; names are
// unique within a block (exact, case-sensitive comparison).
//
// Lookups walk the list until the block is read often enough: a lookup that
// finds lookups > threshold + 10 builds a position-to-variable index array,
// and every addition drops it. A block that is still being filled therefore
// pays nothing, and after an addition the 12th lookup builds the index. The
// block owns its variables. Not safe for concurrent use.
class Block : public T_VmListNode {
public:
    explicit Block(JavaMachine* owner);
    ~Block() override;

    // Appends variable at the end; a variable whose name is already in the
    // block is the fatal error "redefinition of block variable" followed by a
    // blank and the name in double quotation marks (the variable is then not
    // added and stays the caller's: false). Null only resets the index. True
    // otherwise.
    bool add(Variable* variable);
    // The position of the variable named name, or -1 (also for null). One
    // lookup.
    int indexOf(const char* name);
    // The variable at position, or null for one that is negative or not below
    // the count. One lookup.
    Variable* getAt(int position);
    // indexOf, then getAt: two lookups.
    Variable* get(const char* name);
    int count() const { return variableCount; }
    JavaMachine* getMachine() const { return machine; }

    // Whether the index array exists now (for tests of the lookup counting).
    bool hasIndex() const { return index != nullptr; }

private:
    // Counts one lookup and builds the index array when it is due.
    void countLookup();
    void dropIndex();

    T_VmList* variables;
    JavaMachine* machine;
    int variableCount = 0;
    Variable** index = nullptr;
    int lookups = 0;
    int threshold = 0;
};

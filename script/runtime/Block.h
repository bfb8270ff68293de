#pragma once

#include "platform/T_VmList.h"

class JavaMachine;
class Variable;

// A scope of named variables: the statics of a class, the fields of an
// instance, the two built-in variables of an array. Variables keep the
// position they were added at (0 .. count-1) and are never removed; names are
// unique within a block (exact, case-sensitive comparison).
//
// Lookups are counted as for a block that walks its list until it is read
// often enough: a lookup that finds lookups > threshold + 10 builds the
// position index (hasIndex), and every addition drops it, so after an
// addition the 12th lookup builds it. The variables themselves are held by
// position from the start, so every lookup by position is an array read. The
// block owns its variables. Not safe for concurrent use.
class Block : public T_VmListNode {
public:
    explicit Block(JavaMachine* owner);
    ~Block() override;

    // A block made in one piece with room for count variables of its own
    // (appendNew), as an object's variables are: one allocation instead of
    // one a variable. Such a block ends with destroy, not delete.
    static Block* make(JavaMachine* owner, int count);
    static void destroy(Block* block);
    // Appends a new variable of type and name made in the block's own room
    // (on the heap beyond it); checked: looked for by name first, as add.
    // Null after the redefinition error.
    Variable* appendNew(const char* type, const char* name, bool checked);

    // Appends variable at the end; a variable whose name is already in the
    // block is the fatal error "redefinition of block variable" followed by a
    // blank and the name in double quotation marks (the variable is then not
    // added and stays the caller's: false). Null only resets the index. True
    // otherwise.
    bool add(Variable* variable);
    // Appends variable as add does, without looking for its name: for the
    // variables of a layout whose names are known to differ.
    void append(Variable* variable);
    // The position of the variable named name, or -1 (also for null). One
    // lookup.
    int indexOf(const char* name);
    // The variable at position, or null for one that is negative or not below
    // the count. One lookup.
    Variable* getAt(int position) {
        countLookup();
        return at(position);
    }
    // The variable at position without counting a lookup.
    Variable* at(int position) const {
        return position >= 0 && position < variableCount ? items[position] : nullptr;
    }
    // indexOf, then getAt: two lookups.
    Variable* get(const char* name);
    int count() const { return variableCount; }
    JavaMachine* getMachine() const { return machine; }

    // Whether the index exists now (for tests of the lookup counting).
    bool hasIndex() const { return indexed; }

private:
    // Counts one lookup and builds the index when it is due.
    void countLookup() {
        ++lookups;
        if (!indexed && variableCount != 0 && lookups > threshold + 10) {
            buildIndex();
        }
    }
    void buildIndex();
    void dropIndex();
    void grow(int wanted);

    bool isOwn(const Variable* variable) const;

    Variable** items = nullptr;
    int variableCount = 0;
    int room = 0;
    // Whether items lies in the block's own piece (made by make).
    bool itemsInPiece = false;
    Variable* own = nullptr;
    int ownRoom = 0;
    int ownUsed = 0;
    JavaMachine* machine;
    bool indexed = false;
    int lookups = 0;
    int threshold = 0;
};

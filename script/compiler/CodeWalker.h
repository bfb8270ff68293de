#pragma once

#include "platform/T_Container.h"

class ATree;
class CompileUnit;
struct MethodEntry;
class ScriptCompiler;

// The rewriting walk of one code tree of a unit: gives every local its slot,
// resolves names to locals and fields where it can, inserts the JT_LOCAL_POP
// nodes that end the life of locals (at the end of each block, before a break
// or continue, after a return) and the exit marker after every return, and
// makes the static checks of method bodies. Names are texts of the unit's
// name pool; new constants go into its final pool.
//
// The walk keeps its position in the tree and a stack of scopes instead of
// recursing, so an expression nested as deep as the parser accepts costs no
// C++ stack. Every check is a fatal error; the walk then stops.
class CodeWalker {
public:
    CodeWalker(ScriptCompiler* compiler, CompileUnit* unit);
    ~CodeWalker();
    CodeWalker(const CodeWalker&) = delete;
    CodeWalker& operator=(const CodeWalker&) = delete;

    // Walks a JT_METHOD or JT_CONSTRUCTOR tree described by entry. Result:
    // the local slots the body needs, -1 after a fatal error.
    int walkMethod(ATree* method, const MethodEntry* entry);
    // Walks a field initialiser, which may be replaced as a whole (a name
    // that resolves). Result: the tree now standing in its place; null after
    // a fatal error (the tree is then deleted).
    ATree* walkInitializer(ATree* tree);

private:
    struct Scope;

    // The walk below boundary (which is not itself visited).
    bool walk(ATree* boundary);
    // The rule of node on the way down. Result: the node now at its place;
    // *descend tells whether its children are walked; null after a failure.
    ATree* enter(ATree* node, bool* descend);
    // Leaving a block: its scope ends.
    void leave(ATree* node);

    bool enterBlock(ATree* block);
    bool enterLocals(ATree* locals);
    bool enterJump(ATree* jump);
    void insertReturnTail(ATree* node);
    bool checkReturn(ATree* body);
    ATree* resolveName(ATree* name);
    // The local named text: its slot and, when it has one, its type.
    bool findLocal(const char* text, int* slot, const char** type);

    ATree* makeNode(unsigned type, int payload, const ATree* near);
    Scope* innermost() const;
    Scope* scopeOf(const ATree* block) const;
    // Slots of all scopes.
    int scopedCount() const;

    ScriptCompiler* compiler;
    CompileUnit* unit;
    bool inMethod = false;
    bool inConstructor = false;
    bool isStatic = false;
    const char* returnType = nullptr; // after ")" of the signature, "" for none
    ATree* params = nullptr;          // the method's parameters
    bool bodyPending = false;         // the next block with statements is the body
    T_Container scopes;               // Scope*, innermost last
    int next = 0;                     // n: the next free slot
    int most = 0;                     // m: the largest n at a block's end
    bool failed = false;
};

#pragma once

#include "script/compiler/ATree.h"

#include <cstdint>

class Class;
class JavaMachine;
struct MethodEntry;
class CallFrame;
class Thread;
class Variable;
struct VmOperand;

// What a compiled step does. Enter steps perform a node's enter action (each
// is one step of the interpreter's walk, the unit of its time budget); exit
// steps perform the exit action of a node the walk finishes or ascends into.
enum CodeKind : std::uint8_t {
    // Enter steps.
    CODE_NOP,        // nothing but moving on (a jump to a child, a node finished at once)
    CODE_PUSH_LOCAL, // pushes the local in slot a
    CODE_PUSH_FIELD, // pushes the variable of the JT_FIELD_REF (pool index a)
    CODE_PUSH,       // pushes the constant (type, bits)
    CODE_LOCAL_DEF,  // makes the local in slot a of type; with an initialiser pushes it too
    CODE_LOCAL_POP,  // ends the local in slot a
    CODE_THEN,       // pops the test: true to next, false to other
    CODE_CALL,       // a call node; after a completed call to next
    CODE_NEW,        // a new object of the class the site names once the walk has made one
    // Steps that stand for a whole expression or statement whose parts only
    // read variables and compute with numbers (a pure expression, PureNode):
    // they do all of it at once, or, in a case they do not serve, nothing,
    // going on at fallback (the walk's steps for the same nodes) instead.
    CODE_PURE_PUSH,   // pushes the value of pure expression a
    CODE_PURE_THEN,   // the test a and the JT_THEN after it: true to next, false to other
    CODE_PURE_ASSIGN, // the statement target b (kind c)= value a
    CODE_PURE_STEP,   // the statement ++ or -- (operator c) of target b
    CODE_ENTER,       // any other enter action, performed by the walk's own code
    // Exit steps.
    CODE_EXIT_ARGS,         // pushes the argument count a
    CODE_EXIT_RETURN,       // pushes the "I" 0 of a return without value
    CODE_EXIT_RETURN_VALUE, // replaces a Variable on top by its value
    CODE_EXIT_METHOD,       // returns from the frame (a: 1 for a constructor)
    CODE_EXIT_LOCAL_DEF,    // assigns the initial value to the local under it
    CODE_EXIT_ASSIGN,       // assignment of kind a; b: 1 when its value is dropped
    CODE_EXIT_OP,           // operator a; b: 1 when its value is dropped
    CODE_EXIT,              // any other exit action, performed by the walk's own code
    // The exit of a JT_ARGS and the call node right after it, as one: the
    // call knows its a arguments without their count on the stack.
    CODE_ARGS_CALL,
    CODE_CONDITION, // pops the test of ?: : true to next, false to other
    CODE_END,       // no next node: the thread has finished
};

// A node of a pure expression: a local, a field, a constant, an operator on
// pure operands, or a field of the object a local holds (local.name).
enum PureKind : std::uint8_t {
    PURE_LOCAL,  // slot
    PURE_FIELD,  // the JT_FIELD_REF of pool index slot
    PURE_CONST,  // the value (typeSlot, bits)
    PURE_BINARY, // operator code on left and right
    PURE_UNARY,  // operator code on left
    PURE_MEMBER, // the variable name of the object in local slot
};

struct PureNode;

// Evaluates a pure expression in frame: the value, or false when a case
// the pure steps do not serve comes up (nothing has changed then). Each node
// has the one made for its kind, its operator and its operands' kinds.
using PureEval = bool (*)(const PureNode* pure, Thread* thread, CallFrame* frame, VmOperand* value);

struct PureNode {
    PureKind kind = PURE_CONST;
    std::uint8_t code = 0;
    std::int32_t slot = 0;
    std::int32_t left = -1;
    std::int32_t right = -1;
    const char* const* typeSlot = nullptr;
    std::uintptr_t bits = 0;
    const char* name = nullptr;
    // The operand nodes, and the operator's arithmetic for PURE_BINARY.
    PureNode* leftNode = nullptr;
    PureNode* rightNode = nullptr;
    bool (*binary)(VmOperand* left, const VmOperand& right) = nullptr;
    PureEval eval = nullptr;
    // PURE_FIELD: the slot the pool resolved (-1: not yet).
    std::int32_t fieldSlot = -1;
    // PURE_MEMBER: the variable the name meant on the last object's class: a
    // static of that class, or the position in its objects' blocks.
    Class* memberClass = nullptr;
    Variable* memberStatic = nullptr;
    std::int32_t memberPosition = 0;
};

// The evaluator for a node whose operands are set.
PureEval vm_pure_eval_for(const PureNode& pure);

// How a call step finds its receiver and the class its lookup starts from.
enum CallShape : std::uint8_t {
    CALL_OTHER,        // only through the walk's own call code
    CALL_SELF,         // m(...): this object's class, or the frame's class
    CALL_LOCAL,        // local.m(...): the object a local holds
    CALL_CLASS,        // C.m(...): the class C names, once the walk has called it
    CALL_RECEIVER,     // (expression).m(...): the object on top of the stack
    CALL_SUPER_METHOD, // super.m(...)
    CALL_NEW,          // the constructor of a new object
    CALL_THIS,         // this(...)
    CALL_SUPER,        // super(...)
};

// A call step's own data: how it calls, and the method the last call found
// for its lookup class and argument types (valid while the machine's class
// generation is unchanged, as Class::foundMethod).
struct CallSite {
    static constexpr int kTypes = 6;
    CallShape shape = CALL_OTHER;
    std::int32_t slot = 0;
    const char* method = nullptr;
    // CALL_CLASS: the class name node, and the class once found.
    ATree* className = nullptr;
    Class* named = nullptr;
    Class* lookup = nullptr;
    int count = -1;
    const char* types[kTypes] = {};
    unsigned generation = 0;
    Class* owner = nullptr;
    MethodEntry* entry = nullptr;
};

// One step of compiled code: what it does, where it goes next and the node
// it stands for (whose line it reports and where a run stopping before it
// resumes).
struct CodeStep {
    CodeKind kind = CODE_NOP;
    // Walk steps it stands for (0 for exit steps).
    std::uint8_t steps = 0;
    std::int32_t next = -1;
    std::int32_t other = -1;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    // Where a pure step goes on when it does not serve the case.
    std::int32_t fallback = -1;
    // Walk steps of enter steps skipped on each way on (they only move on).
    std::uint8_t nextSkip = 0;
    std::uint8_t otherSkip = 0;
    // The steps next, other and fallback name, and the pure expressions a
    // and b of pure steps.
    const CodeStep* nextStep = nullptr;
    const CodeStep* otherStep = nullptr;
    const CodeStep* fallbackStep = nullptr;
    PureNode* pureA = nullptr;
    PureNode* pureB = nullptr;
    // CODE_PURE_ASSIGN: the arithmetic of its kind.
    bool (*assign)(const char* variableType, const VmOperand& current, const VmOperand& value,
                   std::uintptr_t* result) = nullptr;
    // The source line an enter step runs at, and the line the walk sets
    // when it takes each way on: that of the last node it ascends into on
    // the way (-1: none, the line stays).
    std::int32_t line = 0;
    std::int32_t nextLine = 0;
    std::int32_t otherLine = 0;
    ATree* node = nullptr;
    // The interned type a step makes values or variables of; for constants
    // the slot of vm_types that holds it, read when the step runs.
    const char* type = nullptr;
    const char* const* typeSlot = nullptr;
    std::uintptr_t bits = 0;
    CallSite* site = nullptr;
};

// A code tree (a method body or a field initialiser) laid out as steps: the
// walk of the interpreter with every move between nodes worked out once. Each
// node of the tree can be entered or finished (with or without its own exit
// action) from the tables, so a run moves between compiled steps and the
// walk at any node: compiled steps do exactly what the walk does, in the same
// order, and stop only where the walk can stop (before entering a node).
//
// Built by TreeCode::compile for the root of a tree (the tree must not change
// afterwards); the nodes remember their position in their tree's code
// (ATree::runIndex). Owned by the class whose tree it is. Game thread only.
class TreeCode {
public:
    ~TreeCode();
    TreeCode(const TreeCode&) = delete;
    TreeCode& operator=(const TreeCode&) = delete;

    // The code of the tree under root, run for methods of clazz; null when the
    // tree is deeper or larger than compiled code serves (the walk runs it).
    static TreeCode* compile(JavaMachine* machine, Class* clazz, ATree* root);

    // The step that enters node, or null when node is not one of this tree's.
    const CodeStep* enterStep(const ATree* node) const {
        int index = indexOf(node);
        return index >= 0 ? &steps[enters[index]] : nullptr;
    }
    // The step that goes on after node is finished (complete: its own exit
    // action still to run), or null; *line is the line the walk sets on the
    // way there (-1: none).
    const CodeStep* finishStep(const ATree* node, bool complete, int* line) const;
    const CodeStep* step(int index) const { return &steps[index]; }
    PureNode* pure(int index) const { return &pures[index]; }
    ATree* root() const { return nodes[0]; }
    // The class whose tree it is: its pool names what the steps use.
    Class* owner() const { return ownerClass; }

private:
    TreeCode() = default;
    int indexOf(const ATree* node) const {
        int index = node != nullptr ? node->getRunIndex() : -1;
        return index >= 0 && index < nodeCount && nodes[index] == node ? index : -1;
    }

    CodeStep* steps = nullptr;
    int stepCount = 0;
    ATree** nodes = nullptr;
    std::int32_t* enters = nullptr;
    // Two per node, not complete and complete: the step and the line set on
    // the way.
    std::int32_t* finishes = nullptr;
    std::int32_t* finishLines = nullptr;
    int nodeCount = 0;
    CallSite* sites = nullptr;
    PureNode* pures = nullptr;
    int pureCount = 0;
    Class* ownerClass = nullptr;

    friend class TreeCodeBuilder;
};

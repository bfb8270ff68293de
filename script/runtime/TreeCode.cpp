/*
 * Compiles a syntax tree into a flat array of steps that can be followed without walking the tree.
 * The tree is numbered first, then the way on from every finished node is worked out, and only
 * then are the steps made, since their links are read from those finishes. Later passes merge
 * steps that belong together, shorten links over steps that only move on, and at the end turn step
 * numbers into pointers. A null result means the tree was not compiled. The finished code points
 * into the tree and uses the run index stored in each node, so the tree has to outlive it and keep
 * its numbering.
 */
#include "script/runtime/TreeCode.h"

#include "platform/sys_memory.h"
#include "script/compiler/ATree.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_numeric.h"
#include "script/runtime/vm_tree.h"
#include "script/runtime/vm_types.h"

#include <bit>
#include <new>

namespace {

// Trees deeper or larger than this are left to the walk: compiling them
// would take more than they gain, and their steps could not be numbered.
constexpr int kMaxDepth = 1000;
constexpr int kMaxNodes = 1 << 20;

// Pure expressions deeper than this are left to the walk's steps.
constexpr int kMaxPureDepth = 16;
// Enter steps that only move on, skipped on one way at most.
constexpr int kMaxSkipped = 16;

// Elements are value-initialised in place, so callers may rely on zeros or the type's own
// defaults. The memory comes from sys_alloc and is given back with sys_free, which runs no
// destructors, so T must not own anything. Returns null when the allocation fails.
template <typename T>
T* new_array(int count) {
    auto* items = static_cast<T*>(sys_alloc(count * static_cast<int>(sizeof(T))));
    if (items != nullptr) {
        for (int i = 0; i < count; ++i) {
            ::new (&items[i]) T();
        }
    }
    return items;
}

// Decides both whether build() makes an exit step and whether linkFinishes() routes a completed
// node through one. The two must agree, or a link would lead to a step that was never filled in. A
// kind added here without a case in makeExit() gets the general CODE_EXIT.
bool has_exit_action(const ATree* node) {
    switch (node->getType()) {
    case JT_ARGS:
    case JT_RETURN:
    case JT_RETURN_VALUE:
    case JT_METHOD_EXIT:
    case JT_CTOR_EXIT:
    case JT_LOCAL_DEF:
    case JT_ASSIGN:
    case JT_FIELD_ACCESS:
    case JT_OP:
        return true;
    default:
        return false;
    }
}

int child_count(const ATree* node) {
    int count = 0;
    for (const ATree* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
        ++count;
    }
    return count;
}

} // namespace

// Lays a tree out: every node gets an enter step (position = its number in
// pre-order), an exit step (after all enter steps) when its kind has an exit
// action and a condition step (after those) when it is the test of "?:";
// one end step comes last. Then every step's successors are the steps the
// walk would take next.
class TreeCodeBuilder {
public:
    TreeCodeBuilder(JavaMachine* owner, Class* clazz)
        : machine(owner), owner(clazz), pool(clazz->getPool()) {}
    // On an early return from build() this also deletes the half-made code. After a successful
    // build the pointer has been cleared, so the result survives the builder.
    ~TreeCodeBuilder() {
        sys_free(finishPlain);
        sys_free(finishComplete);
        sys_free(pureOf);
        sys_free(replaced);
        delete code;
    }

    TreeCode* build(ATree* root);

private:
    int count(ATree* root);
    // The step numbers come from three bands of n places. With n = 4, node 2 enters at 2, exits at
    // 6 and has its condition at 10; the end step is 12, and displaced enter steps follow from 13.
    int enterOf(const ATree* node) const { return node->getRunIndex(); }
    int exitOf(const ATree* node) const { return n + node->getRunIndex(); }
    int conditionOf(const ATree* node) const { return 2 * n + node->getRunIndex(); }
    int endStep() const { return 3 * n; }
    // A place the walk goes to: a step and the line the walk has set on the
    // way there (-1: none set, the line stays).
    struct Point {
        int step;
        int line;
    };
    // A link without a line change, used where the walk goes down or sideways rather than back up
    // into a parent.
    static Point at(int step) { return Point{step, -1}; }
    // Where the walk goes once node is finished: without (plain) and with
    // (complete) its own exit action first.
    Point finished(const ATree* node) const { return finishPlain[node->getRunIndex()]; }
    Point completed(const ATree* node) const { return finishComplete[node->getRunIndex()]; }
    // Makes point the step's next (or other) way on.
    static void setNext(CodeStep& step, Point point) {
        step.next = point.step;
        step.nextLine = point.line;
    }
    static void setOther(CodeStep& step, Point point) {
        step.other = point.step;
        step.otherLine = point.line;
    }
    void linkFinishes();
    void makeEnter(ATree* node);
    void makeExit(ATree* node);
    void makeCondition(ATree* node);
    void describeCall(ATree* node, CallSite* site);
    // The pure expression node (index into the code's pures) of the tree
    // node, or -1 when it is not pure.
    int purify(ATree* node, int depth);
    // Walk steps that entering and finishing a pure expression takes.
    int pureSteps(int index) const;
    // The pure kinds that can be the target of a merged assignment or increment; constants and
    // operators cannot.
    bool isVariable(int index) const {
        PureKind kind = code->pures[index].kind;
        return kind == PURE_LOCAL || kind == PURE_FIELD || kind == PURE_MEMBER;
    }
    // Puts a step made for node where its enter step was; that one moves to
    // the end and becomes the new step's fallback. False when an earlier
    // step already took the place.
    bool replaceEnter(const ATree* node, const CodeStep& made);
    // The way on from step, as a point.
    static Point nextOf(const CodeStep& step) { return Point{step.next, step.nextLine}; }
    void fuse();
    void fuseCalls();
    void skipMoves();
    // Turns step numbers into pointers.
    void resolve();
    void skip(std::int32_t* target, std::int32_t* line, std::uint8_t* skipped);

    JavaMachine* machine;
    Class* owner;
    ConstantPool* pool;
    TreeCode* code = nullptr;
    // Number of nodes, and also the width of each band of step numbers, so it must be set before
    // any of the step number helpers is used.
    int n = 0;
    // Steps allocated, as opposed to code->stepCount, which counts those in use. The array never
    // grows, so references into it stay valid while steps are appended.
    int stepRoom = 0;
    Point* finishPlain = nullptr;
    Point* finishComplete = nullptr;
    // Per node: its pure expression (-1 none, -2 not looked at yet), whether
    // its enter step has been replaced.
    std::int32_t* pureOf = nullptr;
    bool* replaced = nullptr;
};

// Counts without recursion, so a very deep tree cannot exhaust the native stack before it is
// turned down. Returns -1 as soon as a limit is passed.
int TreeCodeBuilder::count(ATree* root) {
    int total = 0;
    int depth = 0;
    ATree* node = root;
    while (node != nullptr) {
        // The root has depth 0, so a node at depth 1000 is still accepted and one at 1001 is not.
        // Exactly kMaxNodes nodes are accepted too.
        if (++total > kMaxNodes || depth > kMaxDepth) {
            return -1;
        }
        if (ATree* child = node->firstChild()) {
            node = child;
            ++depth;
            continue;
        }
        // Climbs to the nearest ancestor that has a sibling to go on with. Stopping at the root
        // keeps the count inside this tree.
        while (node != root && node->nextSibling() == nullptr) {
            node = node->parent();
            --depth;
        }
        node = node == root ? nullptr : node->nextSibling();
    }
    return total;
}

// The caller owns the result. Null comes back for a missing root, a root that is not the top of
// its tree, a tree over the limits, or a failed allocation. Building renumbers the nodes, so code
// compiled earlier from the same tree shares these run indexes.
TreeCode* TreeCodeBuilder::build(ATree* root) {
    // The root must have no parent because linkFinishes() recognises the end of the tree by a null
    // parent.
    if (root == nullptr || root->parent() != nullptr) {
        return nullptr;
    }
    n = count(root);
    if (n <= 0) {
        return nullptr;
    }
    code = new TreeCode;
    code->ownerClass = owner;
    code->nodeCount = n;
    // Room for a pure step and the fallback it displaces per node.
    code->stepCount = 3 * n + 1;
    // The fixed layout fills the first 3 * n + 1 places; replaceEnter() appends the steps it
    // displaces behind them.
    stepRoom = 5 * n + 1;
    code->nodes = new_array<ATree*>(n);
    code->enters = new_array<std::int32_t>(n);
    // Two entries per node: the plain finish at 2 * i and the complete one at 2 * i + 1.
    // finishStep() reads them by the same rule.
    code->finishes = new_array<std::int32_t>(2 * n);
    code->finishLines = new_array<std::int32_t>(2 * n);
    code->steps = new_array<CodeStep>(stepRoom);
    code->sites = new_array<CallSite>(n);
    code->pures = new_array<PureNode>(n);
    pureOf = new_array<std::int32_t>(n);
    replaced = new_array<bool>(n);
    finishPlain = new_array<Point>(n);
    finishComplete = new_array<Point>(n);
    // Returning here is enough to clean up, because the builder's destructor frees whatever was
    // allocated.
    if (code->nodes == nullptr || code->enters == nullptr || code->finishes == nullptr ||
        code->finishLines == nullptr || code->sites == nullptr || code->pures == nullptr ||
        pureOf == nullptr || replaced == nullptr || code->steps == nullptr ||
        finishPlain == nullptr || finishComplete == nullptr) {
        return nullptr;
    }
    // The run index must be set for the whole tree before anything is linked, since links also
    // lead forward to siblings not yet visited.
    int k = 0;
    for (ATree* node = root; node != nullptr; node = node->nextInPreOrder(root)) {
        node->setRunIndex(k);
        // Marks the node as not looked at; the zero from new_array would read as pure expression
        // 0.
        pureOf[k] = -2;
        code->nodes[k++] = node;
    }
    code->steps[endStep()].kind = CODE_END;
    code->steps[endStep()].line = -1;
    // makeEnter(), makeExit() and makeCondition() all read the finish tables, so these have to be
    // complete first.
    linkFinishes();
    for (int i = 0; i < n; ++i) {
        ATree* node = code->nodes[i];
        makeEnter(node);
        if (has_exit_action(node)) {
            makeExit(node);
        }
        if (vm_tree_is_conditional(node->parent()) && node == node->parent()->firstChild()) {
            makeCondition(node);
        }
        // These numbers stay right through the later passes: a merged step is put in the same
        // place as the enter step it replaces, and no step is ever removed.
        code->enters[i] = enterOf(node);
        code->finishes[2 * i] = finished(node).step;
        code->finishLines[2 * i] = finished(node).line;
        code->finishes[2 * i + 1] = completed(node).step;
        code->finishLines[2 * i + 1] = completed(node).line;
    }
    // The order matters. The merging passes copy next and nextLine but not the skip counts that go
    // with them, so links may be shortened only after merging. Pointers are taken last because a
    // later change to a number would not reach them.
    fuseCalls();
    fuse();
    skipMoves();
    resolve();
    // Clearing the member hands the code over; otherwise the destructor would delete what is being
    // returned.
    TreeCode* made = code;
    code = nullptr;
    return made;
}

// Parents come before their children in pre-order, so a node's parent is
// linked when the node's own finish needs it.
void TreeCodeBuilder::linkFinishes() {
    for (int i = 0; i < n; ++i) {
        const ATree* node = code->nodes[i];
        const ATree* parent = node->parent();
        const ATree* next = node->nextSibling();
        // A step of -1 means not decided yet. Only the test of "?:" is decided before the general
        // rules below.
        Point plain{-1, -1};
        if (vm_tree_is_conditional(parent)) {
            // The test must not run on into its sibling, which is the true operand; its condition
            // step picks the operand instead.
            if (node == parent->firstChild()) {
                plain = at(conditionOf(node));
            } else {
                // Only the chosen operand of ?: runs.
                next = nullptr;
            }
        }
        if (plain.step < 0) {
            if (next != nullptr) {
                plain = at(enterOf(next));
            } else if (parent == nullptr) {
                plain = at(endStep());
            } else {
                // The last child goes back up into its parent, whose exit action is then due. The
                // last argument under JT_ARGS, for instance, leads to the exit step of JT_ARGS and
                // sets that node's line.
                plain = completed(parent);
            }
        }
        finishPlain[i] = plain;
        // With an exit action the way up stops at this node's own exit step. Without one it passes
        // straight through to wherever the node itself finishes, so a chain of last children
        // collapses into one link.
        if (has_exit_action(node)) {
            finishComplete[i] = Point{exitOf(node), node->getLine()};
        } else {
            // Ascending into a node sets its line, which a further ascent
            // on the way overrides.
            finishComplete[i] = Point{plain.step, plain.line >= 0 ? plain.line : node->getLine()};
        }
    }
}

// Starts from a step that does nothing and goes on past the node, children included. The cases
// below change the kind, the way on, or both. CODE_ENTER is the choice where no more specific step
// can be prepared.
void TreeCodeBuilder::makeEnter(ATree* node) {
    CodeStep& step = code->steps[enterOf(node)];
    step.node = node;
    step.line = node->getLine();
    step.steps = 1;
    ATree* child = node->firstChild();
    ATree* parent = node->parent();
    // References directly under JT_INDEX are not turned into plain pushes here, and purify() turns
    // them down as well. The two places have to stay in line.
    bool indexed = parent != nullptr && parent->getType() == JT_INDEX;
    step.kind = CODE_NOP;
    setNext(step, finished(node));
    if (vm_tree_enters_first_child(node)) {
        // With no child to go down to, the node is complete at once, so its exit action still
        // runs.
        setNext(step, child != nullptr ? at(enterOf(child)) : completed(node));
        return;
    }
    switch (node->getType()) {
    case JT_FIELD_ACCESS:
        if (child != nullptr) {
            setNext(step, at(enterOf(child)));
        } else {
            step.kind = CODE_ENTER;
        }
        break;
    case JT_RETURN:
    case JT_METHOD_EXIT:
    case JT_CTOR_EXIT:
        // Nothing happens on entering these kinds; going to the completed point leads straight to
        // their exit step.
        setNext(step, completed(node));
        break;
    case JT_NAME:
    case JT_EXTRA_DIMS:
        step.kind = CODE_ENTER;
        break;
    case JT_LOCAL_REF:
        step.kind = indexed ? CODE_ENTER : CODE_PUSH_LOCAL;
        step.a = node->getPayload();
        break;
    case JT_FIELD_REF:
        step.kind = indexed ? CODE_ENTER : CODE_PUSH_FIELD;
        step.a = node->getPayload();
        break;
    case JT_LOCAL_DEF: {
        // The declared type is not below the definition but beside it, as a child of the same
        // parent. Without a type name the definition stays a CODE_ENTER step.
        ATree* typeNode = parent != nullptr ? parent->findChild(JT_TYPE_REF) : nullptr;
        const char* type = typeNode != nullptr
                               ? machine->internName(nullptr, pool->getUtf8(typeNode->getPayload()))
                               : nullptr;
        if (type == nullptr) {
            step.kind = CODE_ENTER;
            break;
        }
        step.kind = CODE_LOCAL_DEF;
        step.a = node->getPayload();
        // Records whether there is an initial value. If so, the way leads through the child and
        // then the exit step; if not, next stays at the plain finish and the exit step is
        // bypassed.
        step.b = child != nullptr ? 1 : 0;
        step.type = type;
        if (child != nullptr) {
            setNext(step, at(enterOf(child)));
        }
        break;
    }
    case JT_LOCAL_POP:
        step.kind = CODE_LOCAL_POP;
        step.a = node->getPayload();
        break;
    case JT_OP:
        switch (node->getPayload()) {
        case JT_OP_LITERAL: {
            std::uint32_t kind = child != nullptr ? child->getType() : 0;
            step.kind = CODE_PUSH;
            // The value child is never entered: its content goes into the step itself, and the way
            // on is the operator's exit step.
            setNext(step, completed(node));
            if (kind == JT_NULL) {
                step.typeSlot = &vm_types.nullType;
            } else if (kind == JT_BOOL || kind == JT_INT) {
                step.typeSlot = &vm_types.intType;
                step.bits = static_cast<std::uint32_t>(child->getPayload());
            } else if (kind == JT_FLOAT) {
                step.typeSlot = &vm_types.floatType;
                // The float is kept as its bit pattern, so 1.0f is stored as 0x3F800000, not as
                // the integer 1.
                step.bits = std::bit_cast<std::uint32_t>(child->getFloatPayload());
            } else {
                step.kind = CODE_ENTER;
            }
            break;
        }
        case JT_OP_NEW:
            // The arguments and the constructor call follow the type.
            step.kind = CODE_NEW;
            step.site = &code->sites[node->getRunIndex()];
            // The first child names the class and is kept in the call site instead of being
            // entered; the way on starts at the child after it.
            step.site->className = child;
            if (child != nullptr && child->nextSibling() != nullptr) {
                setNext(step, at(enterOf(child->nextSibling())));
            }
            break;
        case JT_OP_ARRAY_ELEMENT_TYPE:
            step.kind = CODE_ENTER;
            break;
        default:
            // Operands run first and the operator does its work in the exit step. An operator
            // without operands goes there directly.
            setNext(step, child != nullptr ? at(enterOf(child)) : completed(node));
            break;
        }
        break;
    // The children are the true part, then a JT_ELSE marker, then the false part. For S1, JT_ELSE,
    // S2 the next way is S1 and the other way is S2. S1 finishes into the marker, which leaves the
    // whole node, so S2 is not run as well. With no false part the other way is the node's finish.
    case JT_THEN: {
        step.kind = CODE_THEN;
        setNext(step, child != nullptr ? at(enterOf(child)) : finished(node));
        ATree* otherwise = node->findChild(JT_ELSE);
        ATree* afterElse = otherwise != nullptr ? otherwise->nextSibling() : nullptr;
        setOther(step, afterElse != nullptr ? at(enterOf(afterElse)) : finished(node));
        break;
    }
    case JT_ELSE:
        if (parent != nullptr) {
            // Reached when the true part has run through, or at once when that part is empty;
            // jumping to the parent's finish passes over the false part.
            setNext(step, finished(parent));
        } else {
            step.kind = CODE_ENTER;
        }
        break;
    case JT_LOOP_END:
    case JT_BREAK:
    case JT_CONTINUE: {
        // A loop end goes back to the loop's first child, and a continue goes to JT_CONTINUE_AT
        // when the loop has one, else also to the first child. A break leaves target null and so
        // takes the loop's finish.
        ATree* loop = vm_tree_nearest_loop(node);
        if (loop == nullptr) {
            step.kind = CODE_ENTER;
            break;
        }
        ATree* target = node->getType() == JT_CONTINUE ? loop->findChild(JT_CONTINUE_AT) : nullptr;
        if (target == nullptr && node->getType() != JT_BREAK) {
            target = loop->firstChild();
        }
        setNext(step, target != nullptr ? at(enterOf(target)) : finished(loop));
        break;
    }
    case JT_CALL_NAME:
    case JT_METHOD_NAME:
    case JT_SUPER_METHOD_NAME:
    case JT_THIS_CALL:
    case JT_SUPER_CALL:
    case JT_NEW_INIT:
        step.kind = CODE_CALL;
        // Sites are indexed by node, so a call has one site however many steps refer to it.
        step.site = &code->sites[node->getRunIndex()];
        describeCall(node, step.site);
        break;
    default:
        break;
    }
}

void TreeCodeBuilder::makeExit(ATree* node) {
    CodeStep& step = code->steps[exitOf(node)];
    step.node = node;
    step.line = node->getLine();
    // The plain finish is needed here. For these kinds the complete finish is this very step,
    // which would then lead to itself.
    setNext(step, finished(node));
    switch (node->getType()) {
    case JT_ARGS:
        step.kind = CODE_EXIT_ARGS;
        step.a = child_count(node);
        break;
    case JT_RETURN:
        step.kind = CODE_EXIT_RETURN;
        break;
    case JT_RETURN_VALUE:
        step.kind = CODE_EXIT_RETURN_VALUE;
        break;
    case JT_METHOD_EXIT:
    case JT_CTOR_EXIT:
        step.kind = CODE_EXIT_METHOD;
        step.a = node->getType() == JT_CTOR_EXIT ? 1 : 0;
        break;
    case JT_LOCAL_DEF:
        step.kind = CODE_EXIT_LOCAL_DEF;
        break;
    case JT_ASSIGN:
        step.kind = CODE_EXIT_ASSIGN;
        step.a = node->getPayload();
        step.b = vm_tree_is_statement(node) ? 1 : 0;
        break;
    case JT_OP:
        step.kind = CODE_EXIT_OP;
        step.a = node->getPayload();
        step.b = vm_tree_is_statement(node) ? 1 : 0;
        break;
    default:
        step.kind = CODE_EXIT;
        break;
    }
}

// The children of "?:" are the test, the true operand and the false operand, in that order. A
// missing operand is treated as a finished expression, so the way goes on from the completed
// parent.
void TreeCodeBuilder::makeCondition(ATree* node) {
    CodeStep& step = code->steps[conditionOf(node)];
    step.kind = CODE_CONDITION;
    step.node = node;
    // The test is popped where the walk stands: no line of its own.
    step.line = -1;
    const ATree* parent = node->parent();
    const ATree* whenTrue = node->nextSibling();
    const ATree* whenFalse = whenTrue != nullptr ? whenTrue->nextSibling() : nullptr;
    setNext(step, whenTrue != nullptr ? at(enterOf(whenTrue)) : completed(parent));
    setOther(step, whenFalse != nullptr ? at(enterOf(whenFalse)) : completed(parent));
}

// Works out what is known about the call from the tree alone. A plain name f gives CALL_SELF, a
// local variable and a name give CALL_LOCAL with the variable's slot, and two names give
// CALL_CLASS. A name of three or more parts matches none of these and ends as CALL_OTHER.
void TreeCodeBuilder::describeCall(ATree* node, CallSite* site) {
    ATree* name = node->firstChild();
    ATree* first = name != nullptr ? name->firstChild() : nullptr;
    ATree* second = first != nullptr ? first->nextSibling() : nullptr;
    bool twoParts = second != nullptr && second->nextSibling() == nullptr;
    switch (node->getType()) {
    case JT_CALL_NAME:
        if (first != nullptr && first->getType() == JT_IDENT && second == nullptr) {
            site->shape = CALL_SELF;
            site->method = pool->getUtf8(first->getPayload());
        } else if (twoParts && first->getType() == JT_LOCAL_REF && second->getType() == JT_IDENT) {
            site->shape = CALL_LOCAL;
            site->slot = first->getPayload();
            site->method = pool->getUtf8(second->getPayload());
        } else if (twoParts && first->getType() == JT_IDENT && second->getType() == JT_IDENT) {
            site->shape = CALL_CLASS;
            site->className = first;
            site->method = pool->getUtf8(second->getPayload());
        }
        break;
    case JT_METHOD_NAME:
        site->shape = CALL_RECEIVER;
        site->method = pool->getUtf8(node->getPayload());
        break;
    case JT_SUPER_METHOD_NAME:
        site->shape = CALL_SUPER_METHOD;
        site->method = pool->getUtf8(node->getPayload());
        break;
    case JT_NEW_INIT:
        site->shape = CALL_NEW;
        site->method = "<init>";
        break;
    case JT_THIS_CALL:
        site->shape = CALL_THIS;
        site->method = "<init>";
        break;
    case JT_SUPER_CALL:
        site->shape = CALL_SUPER;
        site->method = "<init>";
        break;
    default:
        break;
    }
    // Covers unmatched names as well as a method name the pool did not deliver, so every shape
    // other than CALL_OTHER can count on a method name.
    if (site->method == nullptr) {
        site->shape = CALL_OTHER;
    }
}

// Looks at each node once and remembers the answer. Operands are appended before the node over
// them, so left and right are always smaller than the node's own index; resolve() depends on that
// order.
int TreeCodeBuilder::purify(ATree* node, int depth) {
    int at = node->getRunIndex();
    if (pureOf[at] != -2) {
        return pureOf[at];
    }
    // Set first so that every early return below leaves the node marked as not pure. That includes
    // the depth limit, so a node refused as too deep stays refused when asked for again at depth
    // 0.
    pureOf[at] = -1;
    if (depth > kMaxPureDepth) {
        return -1;
    }
    const ATree* parent = node->parent();
    bool indexed = parent != nullptr && parent->getType() == JT_INDEX;
    PureNode made;
    ATree* first = node->firstChild();
    ATree* second = first != nullptr ? first->nextSibling() : nullptr;
    switch (node->getType()) {
    case JT_LOCAL_REF:
        if (indexed) {
            return -1;
        }
        made.kind = PURE_LOCAL;
        made.slot = node->getPayload();
        break;
    case JT_FIELD_REF:
        if (indexed) {
            return -1;
        }
        made.kind = PURE_FIELD;
        made.slot = node->getPayload();
        break;
    case JT_NAME:
        // Only a local variable followed by one identifier qualifies; longer names are left to
        // their ordinary step.
        if (indexed || first == nullptr || second == nullptr || second->nextSibling() != nullptr ||
            first->getType() != JT_LOCAL_REF || second->getType() != JT_IDENT) {
            return -1;
        }
        made.kind = PURE_MEMBER;
        made.slot = first->getPayload();
        made.name = pool->getUtf8(second->getPayload());
        if (made.name == nullptr) {
            return -1;
        }
        break;
    case JT_OP: {
        // The operators are picked by ranges further down, so the result depends on the order of
        // the JT_OP constants. Inserting one inside a range would make it count as pure.
        int op = node->getPayload();
        if (op == JT_OP_LITERAL) {
            std::uint32_t kind = first != nullptr ? first->getType() : 0;
            made.kind = PURE_CONST;
            if (kind == JT_NULL) {
                made.typeSlot = &vm_types.nullType;
            } else if (kind == JT_BOOL || kind == JT_INT) {
                made.typeSlot = &vm_types.intType;
                made.bits = static_cast<std::uint32_t>(first->getPayload());
            } else if (kind == JT_FLOAT) {
                made.typeSlot = &vm_types.floatType;
                made.bits = std::bit_cast<std::uint32_t>(first->getFloatPayload());
            } else {
                return -1;
            }
        } else if (op >= JT_OP_OR && op <= JT_OP_MULTIPLY && second != nullptr &&
                   second->nextSibling() == nullptr) {
            int left = purify(first, depth + 1);
            // The right operand is not looked at when the left one already failed. A left operand
            // that was pure keeps its entry and can still be used on its own.
            int right = left >= 0 ? purify(second, depth + 1) : -1;
            if (right < 0) {
                return -1;
            }
            made.kind = PURE_BINARY;
            made.code = static_cast<std::uint8_t>(op);
            made.left = left;
            made.right = right;
        } else if (op >= JT_OP_COMPLEMENT && op <= JT_OP_NEGATE && first != nullptr &&
                   second == nullptr) {
            int operand = purify(first, depth + 1);
            if (operand < 0) {
                return -1;
            }
            made.kind = PURE_UNARY;
            made.code = static_cast<std::uint8_t>(op);
            made.left = operand;
        } else {
            return -1;
        }
        break;
    }
    default:
        return -1;
    }
    int index = code->pureCount++;
    code->pures[index] = made;
    pureOf[at] = index;
    return index;
}

// Gives the number of tree nodes the walk would enter. For a + b * 2 that is 1 for the sum, 1 for
// a and 3 for the product, so 5.
int TreeCodeBuilder::pureSteps(int index) const {
    const PureNode& node = code->pures[index];
    switch (node.kind) {
    case PURE_BINARY:
        return 1 + pureSteps(node.left) + pureSteps(node.right);
    case PURE_UNARY:
        return 1 + pureSteps(node.left);
    default:
        // A name is entered as one node, a literal's value child never.
        return 1;
    }
}

bool TreeCodeBuilder::replaceEnter(const ATree* node, const CodeStep& made) {
    int at = node->getRunIndex();
    // One replacement per node: a second would displace the merged step and make it the fallback.
    if (replaced[at] || code->stepCount >= stepRoom) {
        return false;
    }
    replaced[at] = true;
    int moved = code->stepCount++;
    // The old step moves and the new one takes its number, so links already leading to the node
    // reach the merged step without being changed. With n = 4, the first displaced step becomes
    // number 13.
    code->steps[moved] = code->steps[enterOf(node)];
    CodeStep& step = code->steps[enterOf(node)];
    step = made;
    // The made step may be a copy of another node's step, as for a test merged with its JT_THEN.
    // The node is put back to the one whose place is taken, while the line stays that of the copy.
    step.node = code->steps[moved].node;
    step.fallback = moved;
    return true;
}

void TreeCodeBuilder::fuse() {
    // The statements and tests first: they take the place of the pure
    // expression that starts them.
    for (int i = 0; i < n; ++i) {
        ATree* node = code->nodes[i];
        ATree* first = node->firstChild();
        ATree* second = first != nullptr ? first->nextSibling() : nullptr;
        switch (node->getType()) {
        case JT_THEN: {
            ATree* parent = node->parent();
            ATree* test = nullptr;
            // Finds the sibling directly before the JT_THEN, which is the test it decides on.
            for (ATree* child = parent != nullptr ? parent->firstChild() : nullptr;
                 child != nullptr && child != node; child = child->nextSibling()) {
                test = child;
            }
            // Under "?:" siblings do not run one after the other, so the one before is not a test
            // leading here.
            if (test == nullptr || test->nextSibling() != node || vm_tree_is_conditional(parent)) {
                break;
            }
            int pure = purify(test, 0);
            if (pure < 0) {
                break;
            }
            const CodeStep& then = code->steps[enterOf(node)];
            // Copying the JT_THEN step brings along both of its ways on, so the merged step can
            // branch directly.
            CodeStep made = then;
            made.kind = CODE_PURE_THEN;
            made.a = pure;
            made.steps = static_cast<std::uint8_t>(1 + pureSteps(pure));
            replaceEnter(test, made);
            break;
        }
        case JT_ASSIGN: {
            if (second == nullptr || second->nextSibling() != nullptr ||
                !vm_tree_is_statement(node)) {
                break;
            }
            // The value is the first child and the target the second. Only assignments used as
            // statements get here, so the merged step has no result to leave behind.
            int value = purify(first, 0);
            int target = value >= 0 ? purify(second, 0) : -1;
            if (target < 0 || !isVariable(target) ||
                vm_assign_kernel(node->getPayload()) == nullptr) {
                break;
            }
            CodeStep made = code->steps[enterOf(node)];
            made.kind = CODE_PURE_ASSIGN;
            made.a = value;
            made.b = target;
            made.c = node->getPayload();
            made.steps = static_cast<std::uint8_t>(1 + pureSteps(value) + pureSteps(target));
            // The merged step does the work of the exit step too, so it continues where that one
            // would have gone.
            setNext(made, nextOf(code->steps[exitOf(node)]));
            replaceEnter(node, made);
            break;
        }
        case JT_OP: {
            int op = node->getPayload();
            if (op < JT_OP_POST_INCREMENT || op > JT_OP_PRE_DECREMENT || first == nullptr ||
                second != nullptr || !vm_tree_is_statement(node)) {
                break;
            }
            // Increments and decrements are merged only as statements, where the difference
            // between the prefix and postfix forms has no value to show up in.
            int target = purify(first, 0);
            if (target < 0 || !isVariable(target)) {
                break;
            }
            CodeStep made = code->steps[enterOf(node)];
            made.kind = CODE_PURE_STEP;
            made.b = target;
            made.c = op;
            made.steps = static_cast<std::uint8_t>(1 + pureSteps(target));
            setNext(made, nextOf(code->steps[exitOf(node)]));
            replaceEnter(node, made);
            break;
        }
        default:
            break;
        }
    }
    // Then every other pure expression with a value, as one push.
    for (int i = 0; i < n; ++i) {
        ATree* node = code->nodes[i];
        // A replaced node may be a test that now belongs to its JT_THEN; its place is taken.
        if (replaced[i] || vm_tree_is_statement(node)) {
            continue;
        }
        // Literals and plain references already are single pushes, so only operators and member
        // names gain from this. Operators inside a larger pure expression get a push of their own
        // as well, which serves when the outer step gives way to its fallback.
        bool operation = node->getType() == JT_OP && node->getPayload() != JT_OP_LITERAL;
        if (!operation && node->getType() != JT_NAME) {
            continue;
        }
        int pure = purify(node, 0);
        if (pure < 0) {
            continue;
        }
        CodeStep made = code->steps[enterOf(node)];
        made.kind = CODE_PURE_PUSH;
        made.a = pure;
        made.steps = static_cast<std::uint8_t>(pureSteps(pure));
        setNext(made, operation ? nextOf(code->steps[exitOf(node)]) : finished(node));
        replaceEnter(node, made);
    }
}

// Joins the end of an argument list with the call that directly follows. The merged step takes the
// place of the list's exit step, while the call's own enter step stays for any other way that
// leads to it.
void TreeCodeBuilder::fuseCalls() {
    for (int i = 0; i < n; ++i) {
        ATree* arguments = code->nodes[i];
        ATree* call = arguments->nextSibling();
        if (arguments->getType() != JT_ARGS || call == nullptr ||
            vm_tree_is_conditional(arguments->parent())) {
            continue;
        }
        const CodeStep& enter = code->steps[enterOf(call)];
        CodeStep& exit = code->steps[exitOf(arguments)];
        // The exit step must lead straight to the call without setting a line, because the copy
        // below drops its next and nextLine.
        if (enter.kind != CODE_CALL || exit.next != enterOf(call) || exit.nextLine >= 0) {
            continue;
        }
        // Has to be saved before the copy, which overwrites the whole exit step including the
        // count.
        int count = exit.a;
        exit = enter;
        exit.kind = CODE_ARGS_CALL;
        exit.a = count;
    }
}

void TreeCodeBuilder::skip(std::int32_t* target, std::int32_t* line, std::uint8_t* skipped) {
    int total = 0;
    // The limit is also what ends this loop when such steps form a circle, as in a loop with an
    // empty body.
    for (int hops = 0; hops < kMaxSkipped && *target >= 0; ++hops) {
        const CodeStep& over = code->steps[*target];
        // The sum is stored in one byte, so skipping stops before it would pass 255.
        if (over.kind != CODE_NOP || over.steps == 0 || total + over.steps > 255) {
            break;
        }
        total += over.steps;
        *line = over.nextLine >= 0 ? over.nextLine : over.line;
        *target = over.next;
    }
    *skipped = static_cast<std::uint8_t>(total);
}

void TreeCodeBuilder::skipMoves() {
    for (int i = 0; i < code->stepCount; ++i) {
        CodeStep& step = code->steps[i];
        if (step.kind == CODE_END) {
            continue;
        }
        skip(&step.next, &step.nextLine, &step.nextSkip);
        // Only these kinds choose between two ways, so only they have another link to shorten.
        if (step.kind == CODE_THEN || step.kind == CODE_PURE_THEN || step.kind == CODE_CONDITION) {
            skip(&step.other, &step.otherLine, &step.otherSkip);
        }
    }
}

// The pointers lead into the code's own arrays, so neither array may be moved or reordered from
// here on. A negative number becomes a null pointer.
void TreeCodeBuilder::resolve() {
    for (int i = 0; i < code->pureCount; ++i) {
        PureNode& pure = code->pures[i];
        pure.leftNode = pure.left >= 0 ? &code->pures[pure.left] : nullptr;
        pure.rightNode = pure.right >= 0 ? &code->pures[pure.right] : nullptr;
        if (pure.kind == PURE_BINARY) {
            pure.binary = vm_binary_kernel(pure.code);
        }
    }
    // Operands come before the nodes over them.
    for (int i = 0; i < code->pureCount; ++i) {
        code->pures[i].eval = vm_pure_eval_for(code->pures[i]);
    }
    for (int i = 0; i < code->stepCount; ++i) {
        CodeStep& step = code->steps[i];
        step.nextStep = step.next >= 0 ? &code->steps[step.next] : nullptr;
        step.otherStep = step.other >= 0 ? &code->steps[step.other] : nullptr;
        step.fallbackStep = step.fallback >= 0 ? &code->steps[step.fallback] : nullptr;
        bool pure = step.kind == CODE_PURE_PUSH || step.kind == CODE_PURE_THEN ||
                    step.kind == CODE_PURE_ASSIGN || step.kind == CODE_PURE_STEP;
        if (pure) {
            // A merged increment has only a target, in b; its a was never set to a pure expression
            // and must not be used as an index.
            step.pureA = step.kind != CODE_PURE_STEP ? &code->pures[step.a] : nullptr;
            step.pureB = step.kind == CODE_PURE_ASSIGN || step.kind == CODE_PURE_STEP
                             ? &code->pures[step.b]
                             : nullptr;
            if (step.kind == CODE_PURE_ASSIGN) {
                // Not null here, because fuse() merges an assignment only when a kernel exists for
                // its operator.
                step.assign = vm_assign_kernel(step.c);
            }
        }
    }
}

// The builder lives only for this call and takes its scratch tables with it. On null, the caller
// still has the tree to walk.
TreeCode* TreeCode::compile(JavaMachine* machine, Class* clazz, ATree* root) {
    TreeCodeBuilder builder(machine, clazz);
    return builder.build(root);
}

// Frees the arrays only. The tree nodes they point to belong to the tree and are left alone.
TreeCode::~TreeCode() {
    sys_free(steps);
    sys_free(nodes);
    sys_free(enters);
    sys_free(finishes);
    sys_free(finishLines);
    sys_free(sites);
    sys_free(pures);
}

// Lets a walk that stands at some node change over to the steps: complete selects the way through
// the node's own exit action. For index 3 that is entry 7, otherwise entry 6. The line may come
// back as -1, meaning the current one stays; when null is returned it is not written at all.
const CodeStep* TreeCode::finishStep(const ATree* node, bool complete, int* line) const {
    int index = indexOf(node);
    if (index < 0) {
        return nullptr;
    }
    int at = 2 * index + (complete ? 1 : 0);
    *line = finishLines[at];
    return &steps[finishes[at]];
}

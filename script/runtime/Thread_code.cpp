// Compiled code: the interpreter's walk over a code tree with the moves
// between nodes worked out in advance (TreeCode). Each step does what the
// walk does at its node, through the same operations, and the checks between
// steps (stop flags, time budget) come at the same places, so a run can
// leave compiled code for the walk, and come back, at any node.
#include "script/compiler/ATree.h"
#include "script/runtime/Block.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"
#include "script/runtime/TreeCode.h"
#include "script/runtime/Value.h"
#include "script/runtime/ValueOperators.h"
#include "script/runtime/ValueStack.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_numeric.h"
#include "script/runtime/vm_types.h"

namespace {

constexpr std::int32_t kStaticSlot = 0x40000000;

// Results of the walk's enter and exit actions (Thread_run.cpp).
enum {
    STEP_JUMP = 0,
    STEP_FINISHED = 1,
    STEP_COMPLETE = 2,
    STEP_HALT = 3,
};
enum {
    EXIT_DONE = 0,
    EXIT_RESUMED = 1,
    EXIT_FINISHED = 2,
    EXIT_HALT = 3,
};

constexpr std::uint32_t kStopFlags = VM_THREAD_SLEEPING | VM_THREAD_WAITING | VM_THREAD_FINISHED |
                                     VM_THREAD_NOT_STARTED | VM_THREAD_STOPPED;

const char* file_of(const CallFrame* frame) {
    return frame->clazz != nullptr ? frame->clazz->getName() : nullptr;
}

// The object a value holds as a receiver: a reference that is not null.
Instance* object_of(const Value* value) {
    const char* type = value != nullptr ? value->getType() : nullptr;
    return type != nullptr && (type[0] == 'L' || type[0] == '[') ? value->getInstance() : nullptr;
}

} // namespace

namespace {

// The evaluators of pure expressions, one for each operator and kinds of
// operands (a local, a constant, anything else), so that the common
// expressions read their operands directly and do their arithmetic without
// choosing among operators.
enum OperandKind { OPERAND_LOCAL, OPERAND_CONST, OPERAND_ANY };

OperandKind operand_kind(const PureNode* pure) {
    return pure->kind == PURE_LOCAL   ? OPERAND_LOCAL
           : pure->kind == PURE_CONST ? OPERAND_CONST
                                      : OPERAND_ANY;
}

template <OperandKind Kind>
inline bool read_operand(const PureNode* pure, Thread* thread, CallFrame* frame, VmOperand* value) {
    if constexpr (Kind == OPERAND_LOCAL) {
        Variable* local = frame->localAt(pure->slot);
        if (local == nullptr) {
            return false;
        }
        *value = VmOperand{local->getType(), local->getPayload()};
        return true;
    } else if constexpr (Kind == OPERAND_CONST) {
        *value = VmOperand{*pure->typeSlot, pure->bits};
        return true;
    } else {
        return pure->eval(pure, thread, frame, value);
    }
}

bool eval_local(const PureNode* pure, Thread* thread, CallFrame* frame, VmOperand* value) {
    return read_operand<OPERAND_LOCAL>(pure, thread, frame, value);
}

bool eval_const(const PureNode* pure, Thread* thread, CallFrame* frame, VmOperand* value) {
    return read_operand<OPERAND_CONST>(pure, thread, frame, value);
}

bool eval_variable(const PureNode* pure, Thread* thread, CallFrame* frame, VmOperand* value) {
    Variable* variable = thread->pureVariable(const_cast<PureNode*>(pure), frame);
    if (variable == nullptr) {
        return false;
    }
    *value = VmOperand{variable->getType(), variable->getPayload()};
    return true;
}

template <int Code, OperandKind Left, OperandKind Right>
bool eval_binary(const PureNode* pure, Thread* thread, CallFrame* frame, VmOperand* value) {
    VmOperand right{nullptr, 0};
    return read_operand<Left>(pure->leftNode, thread, frame, value) &&
           read_operand<Right>(pure->rightNode, thread, frame, &right) &&
           vm_numeric_binary(Code, value, right);
}

template <int Code, OperandKind Operand>
bool eval_unary(const PureNode* pure, Thread* thread, CallFrame* frame, VmOperand* value) {
    return read_operand<Operand>(pure->leftNode, thread, frame, value) &&
           vm_numeric_unary(Code, value);
}

template <int Code>
PureEval binary_eval(OperandKind left, OperandKind right) {
    static const PureEval kEvals[3][3] = {
        {eval_binary<Code, OPERAND_LOCAL, OPERAND_LOCAL>,
         eval_binary<Code, OPERAND_LOCAL, OPERAND_CONST>,
         eval_binary<Code, OPERAND_LOCAL, OPERAND_ANY>},
        {eval_binary<Code, OPERAND_CONST, OPERAND_LOCAL>,
         eval_binary<Code, OPERAND_CONST, OPERAND_CONST>,
         eval_binary<Code, OPERAND_CONST, OPERAND_ANY>},
        {eval_binary<Code, OPERAND_ANY, OPERAND_LOCAL>,
         eval_binary<Code, OPERAND_ANY, OPERAND_CONST>,
         eval_binary<Code, OPERAND_ANY, OPERAND_ANY>},
    };
    return kEvals[left][right];
}

template <int Code>
PureEval unary_eval(OperandKind operand) {
    static const PureEval kEvals[3] = {eval_unary<Code, OPERAND_LOCAL>,
                                       eval_unary<Code, OPERAND_CONST>,
                                       eval_unary<Code, OPERAND_ANY>};
    return kEvals[operand];
}

} // namespace

PureEval vm_pure_eval_for(const PureNode& pure) {
    switch (pure.kind) {
    case PURE_LOCAL:
        return eval_local;
    case PURE_CONST:
        return eval_const;
    case PURE_FIELD:
    case PURE_MEMBER:
        return eval_variable;
    case PURE_UNARY: {
        OperandKind operand = operand_kind(pure.leftNode);
        switch (pure.code) {
        case JT_OP_COMPLEMENT:
            return unary_eval<JT_OP_COMPLEMENT>(operand);
        case JT_OP_NOT:
            return unary_eval<JT_OP_NOT>(operand);
        default:
            return unary_eval<JT_OP_NEGATE>(operand);
        }
    }
    case PURE_BINARY: {
        OperandKind left = operand_kind(pure.leftNode);
        OperandKind right = operand_kind(pure.rightNode);
        switch (pure.code) {
#define VM_BINARY_EVAL(code)                                                                       \
    case code:                                                                                     \
        return binary_eval<code>(left, right);
            VM_BINARY_EVAL(JT_OP_OR)
            VM_BINARY_EVAL(JT_OP_AND)
            VM_BINARY_EVAL(JT_OP_BIT_OR)
            VM_BINARY_EVAL(JT_OP_BIT_XOR)
            VM_BINARY_EVAL(JT_OP_BIT_AND)
            VM_BINARY_EVAL(JT_OP_NOT_EQUAL)
            VM_BINARY_EVAL(JT_OP_EQUAL)
            VM_BINARY_EVAL(JT_OP_GREATER_EQUAL)
            VM_BINARY_EVAL(JT_OP_LESS_EQUAL)
            VM_BINARY_EVAL(JT_OP_GREATER)
            VM_BINARY_EVAL(JT_OP_LESS)
            VM_BINARY_EVAL(JT_OP_SHIFT_RIGHT_UNSIGNED)
            VM_BINARY_EVAL(JT_OP_SHIFT_RIGHT)
            VM_BINARY_EVAL(JT_OP_SHIFT_LEFT)
            VM_BINARY_EVAL(JT_OP_SUBTRACT)
            VM_BINARY_EVAL(JT_OP_ADD)
            VM_BINARY_EVAL(JT_OP_REMAINDER)
            VM_BINARY_EVAL(JT_OP_DIVIDE)
            VM_BINARY_EVAL(JT_OP_MULTIPLY)
#undef VM_BINARY_EVAL
        default:
            return nullptr;
        }
    }
    }
    return nullptr;
}

// Slots past those filled are empty, whatever the capacity: the local is
// read as it is.
inline Variable* Thread::pureMember(PureNode* pure, CallFrame* frame) {
    Instance* object = object_of(frame->localAt(pure->slot));
    if (object == nullptr) {
        return nullptr;
    }
    Class* clazz = object->getClass();
    if (clazz == pure->memberClass && clazz != nullptr) {
        return pure->memberStatic != nullptr ? pure->memberStatic
                                             : object->getVariables()->at(pure->memberPosition);
    }
    return pureMemberFound(pure, object);
}

// The dispatch keeps a local inline; every other target is pureVariable's.
inline Variable* Thread::pureTarget(PureNode* pure, CallFrame* frame) {
    return pure->kind == PURE_LOCAL ? frame->localAt(pure->slot) : pureVariable(pure, frame);
}

// The dispatch: each step kind has its code at a label; enter steps begin
// with the check between steps, which a step entered as the fallback of a
// pure step (or as the first of a run) skips.
Thread::CodeLeave Thread::runCode(const CodeStep* step, ATree** at, RunClock* clock) {
    static void* const kEnter[] = {
        &&nop,          &&pushLocal,  &&pushField, &&push,       &&localDef,        &&localPop,
        &&then,         &&call,       &&newObject, &&purePush,   &&pureThen,        &&pureAssign,
        &&pureStep,     &&enter,      &&exitArgs,  &&exitReturn, &&exitReturnValue, &&exitMethod,
        &&exitLocalDef, &&exitAssign, &&exitOp,    &&exitAny,    &&argsCall,        &&condition,
        &&end,
    };
    static void* const kBody[] = {
        &&nopBody,      &&pushLocalBody,   &&pushFieldBody, &&pushBody,      &&localDefBody,
        &&localPopBody, &&thenBody,        &&callBody,      &&newObjectBody, &&purePushBody,
        &&pureThenBody, &&pureAssignBody,  &&pureStepBody,  &&enterBody,     &&exitArgs,
        &&exitReturn,   &&exitReturnValue, &&exitMethod,    &&exitLocalDef,  &&exitAssign,
        &&exitOp,       &&exitAny,         &&argsCall,      &&condition,     &&end,
    };
    static_assert(sizeof(kEnter) / sizeof(kEnter[0]) == CODE_END + 1, "one label a kind");
    static_assert(sizeof(kBody) / sizeof(kBody[0]) == CODE_END + 1, "one label a kind");

    // The run's clock in registers while the steps run; back on leaving.
    int steps = clock->steps;
    const bool timed = clock->timed;
    const double deadline = clock->deadline;
    JavaMachine* const vm = machine;
    CallFrame* frame = current;
    TreeCode* code = frame->code;
    ValueStack* stack = frame->valueStack();
    const char* file = file_of(frame);
    CodeLeave how = LEAVE_END;
    int callArguments = -1;

// Between steps: the run stops here when the thread has stopped, slept,
// waited or finished, or when the budget is used (the clock read once every
// few steps).
#define VM_CHECK_STEP()                                                                            \
    if ((flags & kStopFlags) != 0) {                                                               \
        *at = step->node;                                                                          \
        how = LEAVE_STOP;                                                                          \
        goto leave;                                                                                \
    }                                                                                              \
    if (timed && steps >= kStepsPerClockRead) {                                                    \
        steps = 0;                                                                                 \
        if (deadlinePassed(deadline)) {                                                            \
            *at = step->node;                                                                      \
            how = LEAVE_STOP;                                                                      \
            goto leave;                                                                            \
        }                                                                                          \
    }
// The start of an enter step: its walk steps, the file and the line.
#define VM_BEGIN_STEP()                                                                            \
    steps += step->steps;                                                                          \
    vm->file = file;                                                                               \
    vm->line = step->line;
#define VM_DISPATCH() goto* kEnter[step->kind]
// Takes a way on: the steps skipped on it and the line set on the way.
#define VM_GO(to, skipped, lineSet)                                                                \
    do {                                                                                           \
        steps += (skipped);                                                                        \
        if ((lineSet) >= 0) {                                                                      \
            vm->line = (lineSet);                                                                  \
        }                                                                                          \
        step = (to);                                                                               \
        VM_DISPATCH();                                                                             \
    } while (0)
#define VM_NEXT() VM_GO(step->nextStep, step->nextSkip, step->nextLine)
#define VM_OTHER() VM_GO(step->otherStep, step->otherSkip, step->otherLine)
// A pure step that does not serve the case: nothing has happened, the walk's
// steps for the same nodes go on in its place.
#define VM_FALL_BACK()                                                                             \
    do {                                                                                           \
        steps -= step->steps;                                                                      \
        step = step->fallbackStep;                                                                 \
        goto* kBody[step->kind];                                                                   \
    } while (0)
#define VM_LEAVE(leaving)                                                                          \
    do {                                                                                           \
        how = (leaving);                                                                           \
        goto leave;                                                                                \
    } while (0)

    // After a call or a return: the steps of the frame now current.
    auto switchFrame = [&]() {
        frame = current;
        // A frame whose code is known needs no call (codeOf's answer).
        code = frame->codeKnown && frame->code != nullptr && frame->code->owner() == frame->clazz
                   ? frame->code
                   : codeOf(frame);
        stack = frame->valueStack();
        file = file_of(frame);
    };
    // Finishing a node from the tables (after a return or the walk's own
    // enter action): the step that goes on, with the line set on the way.
    auto finishing = [&](const ATree* node, bool complete) -> const CodeStep* {
        int line = -1;
        const CodeStep* going = code != nullptr ? code->finishStep(node, complete, &line) : nullptr;
        if (going != nullptr && line >= 0) {
            vm->line = line;
        }
        return going;
    };

    if (!clock->started) {
        // Nothing to check before the run's first step.
        clock->started = true;
        goto* kBody[step->kind];
    }
    VM_DISPATCH();

nop:
    VM_CHECK_STEP();
nopBody:
    VM_BEGIN_STEP();
    VM_NEXT();

pushLocal:
    VM_CHECK_STEP();
pushLocalBody : {
    VM_BEGIN_STEP();
    Variable* local = frame->localAt(step->a);
    if (local == nullptr) {
        pushVariableNode(step->node, nullptr, "JT_LOCAL_REF");
        *at = step->node;
        VM_LEAVE(LEAVE_HALT);
    }
    stack->pushVariable(local);
    VM_NEXT();
}

pushField:
    VM_CHECK_STEP();
pushFieldBody : {
    VM_BEGIN_STEP();
    currentNode = step->node;
    Variable* field = fieldRefVariable(step->node, frame->thisInstance, nullptr);
    if (halted || field == nullptr) {
        if (!halted) {
            pushVariableNode(step->node, nullptr, "JT_FIELD_REF");
        }
        *at = step->node;
        VM_LEAVE(LEAVE_HALT);
    }
    stack->pushVariable(field);
    VM_NEXT();
}

push:
    VM_CHECK_STEP();
pushBody:
    VM_BEGIN_STEP();
    stack->push(*step->typeSlot, step->bits);
    VM_NEXT();

localDef:
    VM_CHECK_STEP();
localDefBody : {
    VM_BEGIN_STEP();
    Variable* local = frame->defineLocal(step->a, step->type);
    if (local == nullptr) {
        fatalAt("Thread::run: (JT_LOCAL_DEF) slot %d beyond the locals", step->a);
        *at = step->node;
        VM_LEAVE(LEAVE_HALT);
    }
    if (step->b != 0) {
        stack->pushVariable(local);
    }
    VM_NEXT();
}

localPop:
    VM_CHECK_STEP();
localPopBody:
    VM_BEGIN_STEP();
    frame->dropLocal(step->a);
    VM_NEXT();

then:
    VM_CHECK_STEP();
thenBody : {
    VM_BEGIN_STEP();
    Value* test = vm->booleanConversion(stack->plainTop());
    if (test == nullptr) {
        halted = true;
        *at = step->node;
        VM_LEAVE(LEAVE_HALT);
    }
    bool truth = test->getInt() != 0;
    stack->drop(1);
    if (truth) {
        VM_NEXT();
    }
    VM_OTHER();
}

argsCall:
    // The call's step begins right after its arguments, with no check
    // between: their count is not on the stack.
    callArguments = step->a;
    goto callStart;

call:
    VM_CHECK_STEP();
callBody:
    callArguments = -1;
callStart : {
    VM_BEGIN_STEP();
    currentNode = step->node;
    frame->resumeStep = step;
    int called = callSite(step->site, step->node, callArguments);
    if (called < 0 || halted) {
        halted = true;
        *at = step->node;
        VM_LEAVE(LEAVE_HALT);
    }
    if (called == 0) {
        switchFrame();
        const CodeStep* entry = code != nullptr ? code->enterStep(currentNode) : nullptr;
        if (entry == nullptr) {
            *at = currentNode;
            VM_LEAVE(LEAVE_ENTER);
        }
        step = entry;
        VM_DISPATCH();
    }
    VM_NEXT();
}

newObject:
    VM_CHECK_STEP();
newObjectBody : {
    VM_BEGIN_STEP();
    CallSite* site = step->site;
    if (site->named == nullptr) {
        // The first time the walk's own code finds (and loads) the class.
        currentNode = step->node;
        ATree* node = step->node;
        int outcome = enterNode(node);
        if (outcome == STEP_HALT) {
            *at = node;
            VM_LEAVE(LEAVE_HALT);
        }
        // Naming the class again finds the loaded class without a side effect.
        site->named = vm->lookupClass(
            frame->clazz, frame->clazz->getPool()->getUtf8(site->className->getPayload()));
    } else {
        auto* object = new Instance;
        object->initialize(site->named, 0);
        stack->push(site->named->getName(), reinterpret_cast<std::uintptr_t>(object));
    }
    VM_NEXT();
}

purePush:
    VM_CHECK_STEP();
purePushBody : {
    VM_BEGIN_STEP();
    const PureNode* pure = step->pureA;
    if (pure->kind == PURE_MEMBER) {
        Variable* member = pureVariable(step->pureA, frame);
        if (member == nullptr) {
            VM_FALL_BACK();
        }
        stack->pushVariable(member);
    } else {
        VmOperand value{nullptr, 0};
        if (!pure->eval(pure, this, frame, &value)) {
            VM_FALL_BACK();
        }
        stack->push(value.type, value.bits);
    }
    VM_NEXT();
}

pureThen:
    VM_CHECK_STEP();
pureThenBody : {
    VM_BEGIN_STEP();
    VmOperand value{nullptr, 0};
    int truth = step->pureA->eval(step->pureA, this, frame, &value) ? vm_truth(value) : -1;
    if (truth < 0) {
        VM_FALL_BACK();
    }
    if (truth != 0) {
        VM_NEXT();
    }
    VM_OTHER();
}

pureAssign:
    VM_CHECK_STEP();
pureAssignBody : {
    VM_BEGIN_STEP();
    VmOperand value{nullptr, 0};
    if (!step->pureA->eval(step->pureA, this, frame, &value)) {
        VM_FALL_BACK();
    }
    Variable* target = pureTarget(step->pureB, frame);
    std::uintptr_t result = 0;
    if (target == nullptr ||
        !step->assign(target->getType(), VmOperand{target->getType(), target->getPayload()}, value,
                      &result)) {
        VM_FALL_BACK();
    }
    target->setPayload(result);
    VM_NEXT();
}

pureStep:
    VM_CHECK_STEP();
pureStepBody : {
    VM_BEGIN_STEP();
    Variable* target = pureTarget(step->pureB, frame);
    std::uintptr_t result = 0;
    bool up = step->c == JT_OP_POST_INCREMENT || step->c == JT_OP_PRE_INCREMENT;
    if (target == nullptr ||
        !vm_numeric_step(up, VmOperand{target->getType(), target->getPayload()}, &result)) {
        VM_FALL_BACK();
    }
    target->setPayload(result);
    VM_NEXT();
}

enter:
    VM_CHECK_STEP();
enterBody : {
    VM_BEGIN_STEP();
    currentNode = step->node;
    ATree* node = step->node;
    int outcome = enterNode(node);
    if (outcome == STEP_HALT) {
        *at = node;
        VM_LEAVE(LEAVE_HALT);
    }
    const CodeStep* going =
        outcome == STEP_JUMP ? code->enterStep(node) : finishing(node, outcome == STEP_COMPLETE);
    if (going == nullptr) {
        *at = node;
        if (outcome == STEP_JUMP) {
            VM_LEAVE(LEAVE_ENTER);
        }
        if (outcome == STEP_COMPLETE) {
            // Rare: finish it here as the walk does, then go on.
            int result = exitNode(node);
            if (result == EXIT_HALT || result == EXIT_FINISHED) {
                VM_LEAVE(LEAVE_END);
            }
            *at = node;
        }
        VM_LEAVE(LEAVE_FINISH);
    }
    step = going;
    VM_DISPATCH();
}

exitArgs:
    stack->pushInt(vm_types.intType, step->a);
    VM_NEXT();

exitReturn:
    stack->pushInt(vm_types.intType, 0);
    VM_NEXT();

exitReturnValue:
    if (stack->plainTop() == nullptr) {
        halted = true;
        VM_LEAVE(LEAVE_END);
    }
    VM_NEXT();

exitMethod : {
    // The result's type and payload, held in a scope of their own.
    {
        const char* resultType = nullptr;
        std::uintptr_t resultBits = 0;
        if (!stack->popPair(&resultType, &resultBits)) {
            halted = true;
            VM_LEAVE(LEAVE_END);
        }
        if (frameCount() <= 1) {
            // Nothing to return to: the thread ends here.
            VM_LEAVE(LEAVE_END);
        }
        endFrame(current);
        loadPc();
        if (step->a == 0) {
            current->valueStack()->push(resultType, resultBits);
        }
    }
    if (currentNode == nullptr) {
        VM_LEAVE(LEAVE_END);
    }
    switchFrame();
    // The call step the caller called from goes on where it finishes.
    const CodeStep* caller = frame->resumeStep;
    if (caller != nullptr && caller->node == currentNode && code != nullptr) {
        step = caller;
        VM_NEXT();
    }
    const CodeStep* resumed = finishing(currentNode, false);
    if (resumed == nullptr) {
        *at = currentNode;
        VM_LEAVE(LEAVE_FINISH);
    }
    step = resumed;
    VM_DISPATCH();
}

exitLocalDef : {
    {
        Value value(nullptr);
        if (!stack->popInto(&value)) {
            halted = true;
            VM_LEAVE(LEAVE_END);
        }
        Variable* local = popVariable();
        if (local == nullptr) {
            halted = true;
            VM_LEAVE(LEAVE_END);
        }
        operators->assignOp(local, &value, VM_ASSIGN);
    }
    VM_NEXT();
}

exitAssign : {
    Variable* target = popVariable();
    Value* value = target != nullptr ? stack->plainTop() : nullptr;
    if (value == nullptr) {
        halted = true;
        VM_LEAVE(LEAVE_END);
    }
    std::uintptr_t result = 0;
    if (vm_numeric_assign(step->a, target->getType(),
                          VmOperand{target->getType(), target->getPayload()},
                          VmOperand{value->getType(), value->getPayload()}, &result)) {
        target->setPayload(result);
    } else {
        operators->assignOp(target, value, step->a);
    }
    stack->drop(1);
    if (step->b == 0) {
        stack->pushCopy(*target);
    }
    VM_NEXT();
}

exitOp:
    // Two numbers: the operator's arithmetic directly.
    if (step->a >= JT_OP_OR && step->a <= JT_OP_MULTIPLY && stack->count() >= 2) {
        int top = stack->count() - 1;
        if (vm_numeric_binary(step->a, stack->plainAt(top - 1), stack->at(top))) {
            stack->drop(step->b != 0 ? 2 : 1);
            VM_NEXT();
        }
    }
    // A call's own node has nothing left to do once its call has returned.
    if (step->a != JT_OP_CALL && operatorExit(step->node) != 0) {
        halted = true;
        VM_LEAVE(LEAVE_END);
    }
    if (step->b != 0 && stack->count() > 0) {
        stack->drop(1);
    }
    VM_NEXT();

exitAny : {
    ATree* node = step->node;
    int result = exitNode(node);
    if (result == EXIT_HALT || result == EXIT_FINISHED) {
        VM_LEAVE(LEAVE_END);
    }
    if (result == EXIT_RESUMED) {
        switchFrame();
        const CodeStep* resumed = finishing(node, false);
        if (resumed == nullptr) {
            *at = node;
            VM_LEAVE(LEAVE_FINISH);
        }
        step = resumed;
        VM_DISPATCH();
    }
    VM_NEXT();
}

condition : {
    Value* test = vm->booleanConversion(stack->plainTop());
    if (test == nullptr) {
        halted = true;
        VM_LEAVE(LEAVE_END);
    }
    bool truth = test->getInt() != 0;
    stack->drop(1);
    if (truth) {
        VM_NEXT();
    }
    VM_OTHER();
}

end:
    VM_LEAVE(LEAVE_END);

leave:
    clock->steps = steps;
    return how;

#undef VM_CHECK_STEP
#undef VM_BEGIN_STEP
#undef VM_DISPATCH
#undef VM_GO
#undef VM_NEXT
#undef VM_OTHER
#undef VM_FALL_BACK
#undef VM_LEAVE
}

int Thread::callSite(CallSite* site, ATree* node, int arguments) {
    CallFrame* frame = current;
    ValueStack* stack = frame->valueStack();
    Class* lookup = nullptr;
    Instance* instance = nullptr;
    bool receiverOnTop = false;
    switch (site->shape) {
    case CALL_SELF:
        instance = frame->thisInstance;
        lookup = instance != nullptr ? instance->getClass() : frame->clazz;
        break;
    case CALL_LOCAL: {
        int slot = site->slot;
        Variable* local =
            slot >= 0 && slot < frame->localCapacity() ? frame->localAt(slot) : nullptr;
        instance = object_of(local);
        lookup = instance != nullptr ? instance->getClass() : nullptr;
        break;
    }
    case CALL_CLASS:
        lookup = site->named;
        break;
    case CALL_RECEIVER:
        instance = object_of(stack->at(stack->count() - 1));
        lookup = instance != nullptr ? instance->getClass() : nullptr;
        receiverOnTop = true;
        break;
    case CALL_SUPER_METHOD:
        instance = frame->thisInstance;
        lookup = frame->clazz != nullptr ? frame->clazz->getSuperclass() : nullptr;
        break;
    case CALL_NEW: {
        int top = stack->count() - 1;
        Value* made = nullptr;
        if (arguments >= 0) {
            made = stack->at(top - arguments);
        } else if (Value* count = stack->at(top)) {
            made = stack->at(top - 1 - count->getInt());
        }
        instance = made != nullptr ? made->getInstance() : nullptr;
        lookup = instance != nullptr ? instance->getClass() : nullptr;
        break;
    }
    case CALL_THIS:
        instance = frame->thisInstance;
        lookup = instance != nullptr ? frame->clazz : nullptr;
        break;
    case CALL_SUPER:
        instance = frame->thisInstance;
        lookup = instance != nullptr && frame->clazz != nullptr ? frame->clazz->getSuperclass()
                                                                : nullptr;
        break;
    case CALL_OTHER:
        break;
    }
    if (lookup == nullptr) {
        // Every case the site does not know, and every error, the walk's way.
        if (arguments >= 0) {
            stack->pushInt(vm_types.intType, arguments);
        }
        int called = callNode(node);
        if (site->shape == CALL_CLASS && called >= 0 && !halted) {
            // The walk has found (and loaded) the class: naming it again
            // finds the same loaded class.
            ATree* cursor = site->className;
            site->named = machine->classFromNameNode(frame->clazz, &cursor);
        }
        return called;
    }
    if (receiverOnTop) {
        stack->drop(1);
    }
    MethodRef method = siteMethod(site, lookup, arguments);
    if (!method) {
        return -1;
    }
    return callmethod(method, lookup, instance);
}

MethodRef Thread::siteMethod(CallSite* site, Class* lookup, int arguments) {
    ValueStack* stack = current->valueStack();
    int depth = stack->count();
    // The common case first: the arguments on top without their count, of
    // the types the site last called with.
    if (arguments >= 0 && site->lookup == lookup && site->count == arguments &&
        arguments <= depth && site->generation == machine->classGeneration) {
        int at = depth - arguments;
        int i = 0;
        while (i < arguments && site->types[i] == stack->typeAt(at + i)) {
            ++i;
        }
        if (i == arguments) {
            return MethodRef{site->owner, site->entry};
        }
    }
    // The arguments lie below their count, or on top when it is not there.
    int below = arguments >= 0 ? 0 : 1;
    int count = arguments >= 0 ? arguments : depth > 0 ? stack->at(depth - 1)->getInt() : -1;
    if (count < 0 || count > CallSite::kTypes || count + below > depth) {
        if (arguments >= 0) {
            stack->pushInt(vm_types.intType, arguments);
        }
        return findMethod(lookup, site->method);
    }
    int first = depth - below - count;
    if (site->lookup == lookup && site->count == count &&
        site->generation == machine->classGeneration) {
        bool same = true;
        for (int i = 0; i < count && same; ++i) {
            same = site->types[i] == stack->at(first + i)->getType();
        }
        if (same) {
            stack->drop(below);
            return MethodRef{site->owner, site->entry};
        }
    }
    const char* types[CallSite::kTypes];
    for (int i = 0; i < count; ++i) {
        types[i] = stack->at(first + i)->getType();
    }
    if (arguments >= 0) {
        stack->pushInt(vm_types.intType, arguments);
    }
    MethodRef method = findMethod(lookup, site->method);
    if (method) {
        site->lookup = lookup;
        site->count = count;
        for (int i = 0; i < count; ++i) {
            site->types[i] = types[i];
        }
        site->generation = machine->classGeneration;
        site->owner = method.owner;
        site->entry = method.entry;
    }
    return method;
}

Variable* Thread::pureVariable(PureNode* pure, CallFrame* frame) {
    switch (pure->kind) {
    case PURE_LOCAL:
        // Slots past those filled are empty, whatever the capacity.
        return frame->localAt(pure->slot);
    case PURE_FIELD: {
        int slot = pure->fieldSlot;
        if (slot < 0) {
            // Resolving may load a class: the walk's steps do that first.
            slot = frame->clazz->getPool()->getFieldRef_Index(pure->slot);
            if (slot < 0) {
                return nullptr;
            }
            pure->fieldSlot = slot;
        }
        if ((slot & kStaticSlot) != 0) {
            return frame->clazz->getStaticAt(slot & ~kStaticSlot);
        }
        // By position, as a member of a local's object is read.
        Block* own = frame->thisInstance != nullptr ? frame->thisInstance->getVariables() : nullptr;
        return own != nullptr ? own->at(slot) : nullptr;
    }
    case PURE_MEMBER:
        return pureMember(pure, frame);
    default:
        return nullptr;
    }
}

Variable* Thread::pureMemberFound(PureNode* pure, Instance* object) {
    Class* clazz = object->getClass();
    // What the name means on this class: the class's statics first, then
    // the object's own variables, whose positions every object of the class
    // shares.
    Variable* found = object->getVariable(pure->name);
    if (found == nullptr || clazz == nullptr) {
        return found;
    }
    Block* statics = clazz->getStatics();
    Block* own = object->getVariables();
    int position = -1;
    for (int i = 0; own != nullptr && i < own->count() && position < 0; ++i) {
        if (own->getAt(i) == found) {
            position = i;
        }
    }
    bool shared = statics != nullptr && clazz->getStatic(pure->name) == found;
    if (shared || position >= 0) {
        pure->memberClass = clazz;
        pure->memberStatic = shared ? found : nullptr;
        pure->memberPosition = position;
    }
    return found;
}

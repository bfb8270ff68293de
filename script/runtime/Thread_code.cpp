// Compiled code: the interpreter's walk over a code tree with the moves
// between nodes worked out in advance (TreeCode). Each step does what the
// walk does at its node, through the same operations, and the checks between
// steps (stop flags, time budget) come at the same places, so a run can
// leave compiled code for the walk, and come back, at any node.
#include "script/compiler/ATree.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/Class.h"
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

const char* file_of(const CallFrame* frame) {
    return frame->clazz != nullptr ? frame->clazz->getName() : nullptr;
}

// The object a value holds as a receiver: a reference that is not null.
Instance* object_of(const Value* value) {
    const char* type = value != nullptr ? value->getType() : nullptr;
    return type != nullptr && (type[0] == 'L' || type[0] == '[') ? value->getInstance() : nullptr;
}

} // namespace

Thread::CodeLeave Thread::runCode(const CodeStep* step, ATree** at, RunClock* clock) {
    CallFrame* frame = current;
    TreeCode* code = frame->code;
    ValueStack* stack = frame->valueStack();
    const char* file = file_of(frame);
    // After a call or a return: the steps of the frame now current.
    auto switchFrame = [&]() {
        frame = current;
        code = codeOf(frame);
        stack = frame->valueStack();
        file = file_of(frame);
    };
    // Finishing a node from the tables (after a return or the walk's own
    // enter action): the step that goes on, with the line set on the way.
    auto finishing = [&](const ATree* node, bool complete) -> const CodeStep* {
        int line = -1;
        const CodeStep* going = code != nullptr ? code->finishStep(node, complete, &line) : nullptr;
        if (going != nullptr && line >= 0) {
            machine->line = line;
        }
        return going;
    };
    for (;;) {
        if (step->kind <= CODE_ENTER) {
            if (stopBeforeStep(clock)) {
                *at = step->node;
                return LEAVE_STOP;
            }
            clock->steps += step->steps;
            machine->file = file;
            machine->line = step->line;
        }
        switch (step->kind) {
        case CODE_NOP:
            break;
        case CODE_PUSH_LOCAL: {
            int slot = step->a;
            Variable* local =
                slot >= 0 && slot < frame->localCapacity() ? frame->localAt(slot) : nullptr;
            if (local == nullptr) {
                pushVariableNode(step->node, nullptr, "JT_LOCAL_REF");
                *at = step->node;
                return LEAVE_HALT;
            }
            stack->pushVariable(local);
            break;
        }
        case CODE_PUSH_FIELD: {
            currentNode = step->node;
            Variable* field = fieldRefVariable(step->node, frame->thisInstance, nullptr);
            if (halted || field == nullptr) {
                if (!halted) {
                    pushVariableNode(step->node, nullptr, "JT_FIELD_REF");
                }
                *at = step->node;
                return LEAVE_HALT;
            }
            stack->pushVariable(field);
            break;
        }
        case CODE_PUSH:
            stack->push(*step->typeSlot, step->bits);
            break;
        case CODE_LOCAL_DEF: {
            Variable* local = frame->defineLocal(step->a, step->type);
            if (local == nullptr) {
                fatalAt("Thread::run: (JT_LOCAL_DEF) slot %d beyond the locals", step->a);
                *at = step->node;
                return LEAVE_HALT;
            }
            if (step->b != 0) {
                stack->pushVariable(local);
            }
            break;
        }
        case CODE_LOCAL_POP:
            frame->dropLocal(step->a);
            break;
        case CODE_THEN: {
            Value* test = machine->booleanConversion(stack->plainTop());
            if (test == nullptr) {
                halted = true;
                *at = step->node;
                return LEAVE_HALT;
            }
            bool truth = test->getInt() != 0;
            stack->drop(1);
            int line = truth ? step->nextLine : step->otherLine;
            if (line >= 0) {
                machine->line = line;
            }
            step = code->step(truth ? step->next : step->other);
            continue;
        }
        case CODE_CALL: {
            currentNode = step->node;
            int called = callSite(step->site, step->node);
            if (called < 0 || halted) {
                halted = true;
                *at = step->node;
                return LEAVE_HALT;
            }
            if (called == 0) {
                switchFrame();
                const CodeStep* entry = code != nullptr ? code->enterStep(currentNode) : nullptr;
                if (entry == nullptr) {
                    *at = currentNode;
                    return LEAVE_ENTER;
                }
                step = entry;
                continue;
            }
            break;
        }
        case CODE_ENTER: {
            currentNode = step->node;
            ATree* node = step->node;
            int outcome = enterNode(node);
            if (outcome == STEP_HALT) {
                *at = node;
                return LEAVE_HALT;
            }
            const CodeStep* going = outcome == STEP_JUMP
                                        ? code->enterStep(node)
                                        : finishing(node, outcome == STEP_COMPLETE);
            if (going == nullptr) {
                *at = node;
                if (outcome == STEP_JUMP) {
                    return LEAVE_ENTER;
                }
                if (outcome == STEP_COMPLETE) {
                    // Rare: finish it here as the walk does, then go on.
                    int result = exitNode(node);
                    if (result == EXIT_HALT || result == EXIT_FINISHED) {
                        return LEAVE_END;
                    }
                    *at = node;
                }
                return LEAVE_FINISH;
            }
            step = going;
            continue;
        }
        case CODE_EXIT_ARGS:
            stack->pushInt(vm_types.intType, step->a);
            break;
        case CODE_EXIT_RETURN:
            stack->pushInt(vm_types.intType, 0);
            break;
        case CODE_EXIT_RETURN_VALUE:
            if (stack->plainTop() == nullptr) {
                halted = true;
                return LEAVE_END;
            }
            break;
        case CODE_EXIT_METHOD: {
            Value result(nullptr);
            if (!stack->popInto(&result)) {
                halted = true;
                return LEAVE_END;
            }
            if (frameCount() <= 1) {
                // Nothing to return to: the thread ends here.
                return LEAVE_END;
            }
            endFrame(current);
            loadPc();
            if (step->a == 0) {
                current->valueStack()->pushCopy(result);
            }
            if (currentNode == nullptr) {
                return LEAVE_END;
            }
            switchFrame();
            const CodeStep* resumed = finishing(currentNode, false);
            if (resumed == nullptr) {
                *at = currentNode;
                return LEAVE_FINISH;
            }
            step = resumed;
            continue;
        }
        case CODE_EXIT_LOCAL_DEF: {
            Value value(nullptr);
            if (!stack->popInto(&value)) {
                halted = true;
                return LEAVE_END;
            }
            Variable* local = popVariable();
            if (local == nullptr) {
                halted = true;
                return LEAVE_END;
            }
            operators->assignOp(local, &value, VM_ASSIGN);
            break;
        }
        case CODE_EXIT_ASSIGN: {
            Variable* target = popVariable();
            Value* value = target != nullptr ? stack->plainTop() : nullptr;
            if (value == nullptr) {
                halted = true;
                return LEAVE_END;
            }
            operators->assignOp(target, value, step->a);
            stack->drop(1);
            if (step->b == 0) {
                stack->pushCopy(*target);
            }
            break;
        }
        case CODE_EXIT_OP:
            // Two numbers: the operator's arithmetic directly.
            if (step->a >= JT_OP_OR && step->a <= JT_OP_MULTIPLY && stack->count() >= 2) {
                int top = stack->count() - 1;
                if (vm_numeric_binary(step->a, stack->plainAt(top - 1), stack->at(top))) {
                    stack->drop(step->b != 0 ? 2 : 1);
                    break;
                }
            }
            if (operatorExit(step->node) != 0) {
                halted = true;
                return LEAVE_END;
            }
            if (step->b != 0 && stack->count() > 0) {
                stack->drop(1);
            }
            break;
        case CODE_EXIT: {
            ATree* node = step->node;
            int result = exitNode(node);
            if (result == EXIT_HALT || result == EXIT_FINISHED) {
                return LEAVE_END;
            }
            if (result == EXIT_RESUMED) {
                switchFrame();
                const CodeStep* resumed = finishing(node, false);
                if (resumed == nullptr) {
                    *at = node;
                    return LEAVE_FINISH;
                }
                step = resumed;
                continue;
            }
            break;
        }
        case CODE_CONDITION: {
            Value* test = machine->booleanConversion(stack->plainTop());
            if (test == nullptr) {
                halted = true;
                return LEAVE_END;
            }
            bool truth = test->getInt() != 0;
            stack->drop(1);
            int line = truth ? step->nextLine : step->otherLine;
            if (line >= 0) {
                machine->line = line;
            }
            step = code->step(truth ? step->next : step->other);
            continue;
        }
        case CODE_END:
            return LEAVE_END;
        }
        if (step->nextLine >= 0) {
            machine->line = step->nextLine;
        }
        step = code->step(step->next);
    }
}

int Thread::callSite(CallSite* site, ATree* node) {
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
        Value* count = stack->at(top);
        Value* made = count != nullptr ? stack->at(top - 1 - count->getInt()) : nullptr;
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
    MethodRef method = siteMethod(site, lookup);
    if (!method) {
        return -1;
    }
    return callmethod(method, lookup, instance);
}

MethodRef Thread::siteMethod(CallSite* site, Class* lookup) {
    ValueStack* stack = current->valueStack();
    int depth = stack->count();
    int count = depth > 0 ? stack->at(depth - 1)->getInt() : -1;
    if (count < 0 || count > CallSite::kTypes || count >= depth) {
        return findMethod(lookup, site->method);
    }
    const char* types[CallSite::kTypes];
    for (int i = 0; i < count; ++i) {
        types[i] = stack->at(depth - 1 - count + i)->getType();
    }
    if (site->lookup == lookup && site->count == count &&
        site->generation == machine->classGeneration) {
        bool same = true;
        for (int i = 0; i < count && same; ++i) {
            same = site->types[i] == types[i];
        }
        if (same) {
            stack->drop(1);
            return MethodRef{site->owner, site->entry};
        }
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

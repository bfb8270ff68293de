// The interpreter: walks the current frame's code tree node by node, keeping
// intermediate results on the frame's value stack. A run stops between steps
// (budget used, sleep, wait, finish, stop) and a later run continues at the
// saved node.
#include "platform/sys_clock.h"
#include "platform/sys_text.h"
#include "script/compiler/ATree.h"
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
#include "script/runtime/vm_fatal.h"
#include "script/runtime/vm_numeric.h"
#include "script/runtime/vm_tree.h"
#include "script/runtime/vm_types.h"

#include <cstdarg>
#include <cstdint>

namespace {

constexpr int kMaxNesting = 256;
constexpr std::int32_t kStaticSlot = 0x40000000;

// Results of an enter action.
enum {
    STEP_JUMP = 0,     // continue with the next step at the replaced node
    STEP_FINISHED = 1, // the node (maybe replaced) is finished
    STEP_COMPLETE = 2, // finished, its own exit action still to run
    STEP_HALT = 3,     // a fatal error was reported
};

// Results of an exit action.
enum {
    EXIT_DONE = 0,
    EXIT_RESUMED = 1, // returned: the node is now the caller's call node
    EXIT_FINISHED = 2,
    EXIT_HALT = 3,
};

bool is_reference(const char* type) {
    return type != nullptr && (type[0] == 'L' || type[0] == '[');
}

} // namespace

void Thread::fatalAt(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    sys_vsnprintf(message, static_cast<int>(sizeof(message)), format, args);
    va_end(args);
    char location[256];
    machine->locationSuffix(location, static_cast<int>(sizeof(location)));
    vm_fatal("%s%s", message, location);
    halted = true;
}

float Thread::run(float budget) {
    if (currentNode == nullptr) {
        vm_fatal("Thread::run: empty thread!");
        return 0.0f;
    }
    if ((flags & VM_THREAD_RUNNING) != 0) {
        vm_fatal("Thread::run: already running!");
        return 0.0f;
    }
    if (machine->runNesting >= kMaxNesting) {
        fatalAt("Thread::run: nesting too deep");
        return 0.0f;
    }
    // No clock is read without a budget.
    bool timed = budget > 0.0f;
    RunClock clock;
    clock.timed = timed;
    clock.deadline = timed ? sys_time_ms() + budget : 0.0;
    loadPc();
    if (runRoot == nullptr) {
        runRoot = currentNode;
    }
    flags |= VM_THREAD_RUNNING;
    ++machine->runNesting;
    halted = false;
    ATree* node = currentNode;
    // Compiled code ends a walk at the root of a tree; a thread whose run
    // began inside a tree ends where the walk ascends past that node.
    bool compiled = runRoot != nullptr && runRoot->parent() == nullptr;
    while (node != nullptr) {
        if (compiled) {
            TreeCode* code = codeOf(current);
            const CodeStep* step = code != nullptr ? code->enterStep(node) : nullptr;
            if (step != nullptr) {
                CodeLeave leave = runCode(step, &node, &clock);
                if (leave == LEAVE_STOP || leave == LEAVE_HALT) {
                    break;
                }
                if (leave == LEAVE_END) {
                    node = nullptr;
                    if (!halted) {
                        flags |= VM_THREAD_FINISHED;
                    }
                    break;
                }
                if (leave == LEAVE_FINISH) {
                    // The rest of the step that returned into a frame the
                    // walk runs.
                    node = finishNode(node, false);
                    if (node == nullptr) {
                        if (!halted) {
                            flags |= VM_THREAD_FINISHED;
                        }
                        break;
                    }
                    continue;
                }
            }
        }
        if (stopBeforeStep(&clock)) {
            break;
        }
        ++clock.steps;
        currentNode = node;
        machine->line = node->getLine();
        machine->file = current->clazz != nullptr ? current->clazz->getName() : nullptr;
        int outcome = enterNode(node);
        if (outcome == STEP_HALT) {
            break;
        }
        if (outcome != STEP_JUMP) {
            node = finishNode(node, outcome == STEP_COMPLETE);
            if (node == nullptr) {
                if (!halted) {
                    flags |= VM_THREAD_FINISHED;
                }
                break;
            }
        }
    }
    currentNode = node;
    flags &= ~static_cast<std::uint32_t>(VM_THREAD_RUNNING);
    --machine->runNesting;
    savePc();
    return timed ? static_cast<float>(clock.deadline - sys_time_ms()) : 0.0f;
}

bool Thread::deadlinePassed(double deadline) {
    return sys_time_ms_quick() >= deadline;
}

TreeCode* Thread::codeOf(CallFrame* frame) {
    if (!frame->codeKnown) {
        frame->codeKnown = true;
        ATree* root = frame->node;
        while (root != nullptr && root->parent() != nullptr) {
            root = root->parent();
        }
        frame->code = frame->clazz != nullptr ? frame->clazz->codeOfTree(root) : nullptr;
    }
    // The steps read the pool of the class whose tree they are.
    return frame->code != nullptr && frame->code->owner() == frame->clazz ? frame->code : nullptr;
}

ATree* Thread::finishNode(ATree* node, bool complete) {
    if (complete) {
        int result = exitNode(node);
        if (result == EXIT_HALT || result == EXIT_FINISHED) {
            return nullptr;
        }
    }
    for (;;) {
        ATree* parent = node->parent();
        ATree* next = node->nextSibling();
        if (vm_tree_is_conditional(parent)) {
            // Only the chosen operand of ?: runs.
            if (node == parent->firstChild()) {
                ValueStack* stack = current->valueStack();
                Value* test = machine->booleanConversion(stack->plainTop());
                if (test == nullptr) {
                    halted = true;
                    return nullptr;
                }
                bool truth = test->getInt() != 0;
                stack->drop(1);
                ATree* whenFalse = next != nullptr ? next->nextSibling() : nullptr;
                next = truth ? next : whenFalse;
            } else {
                next = nullptr;
            }
        }
        if (next != nullptr) {
            return next;
        }
        if (node == runRoot || parent == nullptr) {
            return nullptr;
        }
        node = parent;
        machine->line = node->getLine();
        int result = exitNode(node);
        if (result == EXIT_HALT || result == EXIT_FINISHED) {
            return nullptr;
        }
    }
}

Variable* Thread::localSlot(int slot) {
    if (slot < 0 || slot >= current->localCapacity()) {
        return nullptr;
    }
    return current->localAt(slot);
}

Variable* Thread::fieldRefVariable(ATree* node, Instance* object, Class* statics) {
    Class* clazz = current->clazz;
    ConstantPool* pool = clazz->getPool();
    int index = node->getPayload();
    int slot = pool->getFieldRef_Index(index);
    if (slot == -1) {
        slot = pool->resolveFieldRef(index, machine);
        if (slot == -1) {
            return nullptr;
        }
    }
    if ((slot & kStaticSlot) != 0) {
        Class* owner = statics != nullptr ? statics : clazz;
        return owner->getStaticAt(slot & ~kStaticSlot);
    }
    return object != nullptr ? object->getVariableAt(slot) : nullptr;
}

int Thread::pushVariableNode(ATree* node, Variable* variable, const char* kindName) {
    if (variable == nullptr) {
        fatalAt("Thread::run: (%s) no variable", kindName);
        return STEP_HALT;
    }
    ValueStack* stack = current->valueStack();
    ATree* parent = node->parent();
    if (parent != nullptr && parent->getType() == JT_INDEX) {
        Value index(nullptr);
        if (!stack->popInto(&index)) {
            halted = true;
            return STEP_HALT;
        }
        if (index.getType() == nullptr || index.getType()[0] != 'I') {
            fatalAt("Thread::run: (%s) bad array index type", kindName);
            return STEP_HALT;
        }
        if (index.getInt() < 0) {
            fatalAt("Thread::run: (%s) negative array index", kindName);
            return STEP_HALT;
        }
        variable = variable->getArrayItem(index.getInt());
        if (variable == nullptr) {
            halted = true;
            return STEP_HALT;
        }
    }
    stack->pushVariable(variable);
    return STEP_FINISHED;
}

int Thread::enterNode(ATree*& node) {
    if (vm_tree_enters_first_child(node)) {
        if (ATree* child = node->firstChild()) {
            node = child;
            return STEP_JUMP;
        }
        return STEP_COMPLETE;
    }
    switch (node->getType()) {
    case JT_FIELD_ACCESS:
        if (ATree* child = node->firstChild()) {
            node = child;
            return STEP_JUMP;
        } else {
            // super.name: fields cannot be hidden, so it is this object's.
            const char* name = current->clazz->getPool()->getUtf8(node->getPayload());
            Variable* field = current->thisInstance != nullptr
                                  ? current->thisInstance->getVariable(name)
                                  : nullptr;
            if (field == nullptr) {
                fatalAt("Thread::run: [illegal fieldaccess] super.%s", name != nullptr ? name : "");
                return STEP_HALT;
            }
            current->valueStack()->pushVariable(field);
            return STEP_FINISHED;
        }
    case JT_RETURN:
    case JT_METHOD_EXIT:
    case JT_CTOR_EXIT:
        return STEP_COMPLETE;
    case JT_NAME: {
        ATree* cursor = node->firstChild();
        Variable* named = evalName(&cursor, false);
        if (halted) {
            return STEP_HALT;
        }
        if (named == nullptr) {
            ATree* first = node->firstChild();
            ATree* last = first;
            while (last != nullptr && last->nextSibling() != nullptr) {
                last = last->nextSibling();
            }
            if (first != nullptr && first->getType() == JT_FIELD_REF &&
                last->getType() == JT_FIELD_REF) {
                ConstantPool* pool = current->clazz->getPool();
                const char* from = pool->fieldRefName(first->getPayload());
                const char* to = pool->fieldRefName(last->getPayload());
                fatalAt("name \"%s...%s\" cannot be parsed", from != nullptr ? from : "",
                        to != nullptr ? to : "");
            } else {
                fatalAt("name cannot be parsed");
            }
            return STEP_HALT;
        }
        return pushVariableNode(node, named, "JT_NAME");
    }
    case JT_LOCAL_REF:
        return pushVariableNode(node, localSlot(node->getPayload()), "JT_LOCAL_REF");
    case JT_FIELD_REF: {
        Variable* field = fieldRefVariable(node, current->thisInstance, nullptr);
        if (halted) {
            return STEP_HALT;
        }
        return pushVariableNode(node, field, "JT_FIELD_REF");
    }
    case JT_LOCAL_DEF: {
        ATree* typeNode =
            node->parent() != nullptr ? node->parent()->findChild(JT_TYPE_REF) : nullptr;
        const char* type =
            typeNode != nullptr
                ? machine->internName(nullptr,
                                      current->clazz->getPool()->getUtf8(typeNode->getPayload()))
                : nullptr;
        if (type == nullptr) {
            fatalAt("Thread::run: (JT_LOCAL_DEF) no type");
            return STEP_HALT;
        }
        Variable* local = current->defineLocal(node->getPayload(), type);
        if (local == nullptr) {
            fatalAt("Thread::run: (JT_LOCAL_DEF) slot %d beyond the locals", node->getPayload());
            return STEP_HALT;
        }
        if (ATree* initializer = node->firstChild()) {
            current->valueStack()->pushVariable(local);
            node = initializer;
            return STEP_JUMP;
        }
        return STEP_FINISHED;
    }
    case JT_LOCAL_POP:
        current->dropLocal(node->getPayload());
        return STEP_FINISHED;
    case JT_EXTRA_DIMS:
        for (int i = 0; i < node->getPayload(); ++i) {
            current->valueStack()->pushInt(vm_types.intType, 0);
        }
        return STEP_FINISHED;
    case JT_OP:
        switch (node->getPayload()) {
        case JT_OP_LITERAL: {
            ATree* literal = node->firstChild();
            std::uint32_t kind = literal != nullptr ? literal->getType() : 0;
            ValueStack* stack = current->valueStack();
            if (kind == JT_NULL) {
                stack->push(vm_types.nullType, 0);
            } else if (kind == JT_STRING) {
                const char* type = machine->internName(nullptr, "LString;");
                Instance* string =
                    machine->newString(current->clazz->getPool()->getUtf8(literal->getPayload()));
                current->valueStack()->push(type, reinterpret_cast<std::uintptr_t>(string));
            } else if (kind == JT_FLOAT) {
                Value number(vm_types.floatType);
                number.setFloat(literal->getFloatPayload());
                stack->pushCopy(number);
            } else if (kind == JT_BOOL || kind == JT_INT) {
                stack->pushInt(vm_types.intType, literal->getPayload());
            } else if (kind == JT_RESOURCE) {
                std::uint32_t id = current->clazz->getPool()->resolveResRef(literal->getPayload());
                current->valueStack()->pushInt(vm_types.intType, static_cast<std::int32_t>(id));
            } else {
                fatalAt("Thread::run: unhandled literal type");
                return STEP_HALT;
            }
            return STEP_COMPLETE;
        }
        case JT_OP_NEW: {
            ATree* typeNode = node->firstChild();
            const char* descriptor =
                typeNode != nullptr ? current->clazz->getPool()->getUtf8(typeNode->getPayload())
                                    : nullptr;
            Class* clazz = machine->lookupClass(current->clazz, descriptor);
            if (clazz == nullptr) {
                halted = true;
                return STEP_HALT;
            }
            auto* object = new Instance;
            object->initialize(clazz, 0);
            current->valueStack()->push(clazz->getName(), reinterpret_cast<std::uintptr_t>(object));
            if (ATree* next = typeNode->nextSibling()) {
                node = next;
                return STEP_JUMP;
            }
            return STEP_FINISHED;
        }
        case JT_OP_ARRAY_ELEMENT_TYPE: {
            ATree* typeNode = node->firstChild();
            const char* descriptor =
                typeNode != nullptr ? current->clazz->getPool()->getUtf8(typeNode->getPayload())
                                    : nullptr;
            if (descriptor == nullptr || descriptor[0] != '[') {
                fatalAt("Thread::run: null-dimensional array");
                return STEP_HALT;
            }
            if (descriptor[1] == '[') {
                fatalAt("Thread::run: multi-dimensional arrays not supported!");
                return STEP_HALT;
            }
            Value size(nullptr);
            if (!current->valueStack()->popInto(&size)) {
                halted = true;
                return STEP_HALT;
            }
            bool integral = size.getType() != nullptr && size.getType()[0] == 'I';
            int length = size.getInt();
            if (!integral) {
                fatalAt("Thread::run: bad array size type");
                return STEP_HALT;
            }
            Class* clazz = machine->lookupClass(current->clazz, descriptor);
            if (clazz == nullptr) {
                halted = true;
                return STEP_HALT;
            }
            auto* array = new Instance;
            array->initialize(clazz, length);
            current->valueStack()->push(clazz->getName(), reinterpret_cast<std::uintptr_t>(array));
            return STEP_FINISHED;
        }
        default:
            if (ATree* child = node->firstChild()) {
                node = child;
                return STEP_JUMP;
            }
            return STEP_COMPLETE;
        }
    case JT_THEN: {
        ValueStack* stack = current->valueStack();
        Value* test = machine->booleanConversion(stack->plainTop());
        if (test == nullptr) {
            halted = true;
            return STEP_HALT;
        }
        bool truth = test->getInt() != 0;
        stack->drop(1);
        if (truth) {
            if (ATree* child = node->firstChild()) {
                node = child;
                return STEP_JUMP;
            }
            return STEP_FINISHED;
        }
        if (ATree* otherwise = node->findChild(JT_ELSE)) {
            if (ATree* next = otherwise->nextSibling()) {
                node = next;
                return STEP_JUMP;
            }
        }
        return STEP_FINISHED;
    }
    case JT_ELSE:
        // The true part has run: the false part is skipped.
        node = node->parent();
        return STEP_FINISHED;
    case JT_LOOP_END:
    case JT_BREAK:
    case JT_CONTINUE: {
        ATree* loop = vm_tree_nearest_loop(node);
        if (loop == nullptr) {
            fatalAt("Thread::run: jump outside a loop");
            return STEP_HALT;
        }
        ATree* target = node->getType() == JT_CONTINUE ? loop->findChild(JT_CONTINUE_AT) : nullptr;
        if (target == nullptr && node->getType() != JT_BREAK) {
            target = loop->firstChild();
        }
        if (target == nullptr) {
            node = loop;
            return STEP_FINISHED;
        }
        node = target;
        return STEP_JUMP;
    }
    case JT_CALL_NAME:
    case JT_METHOD_NAME:
    case JT_SUPER_METHOD_NAME:
    case JT_THIS_CALL:
    case JT_SUPER_CALL:
    case JT_NEW_INIT: {
        int called = callNode(node);
        if (called < 0 || halted) {
            halted = true;
            return STEP_HALT;
        }
        if (called == 0) {
            node = currentNode;
            return STEP_JUMP;
        }
        return STEP_FINISHED;
    }
    default:
        return STEP_FINISHED;
    }
}

int Thread::callNode(ATree* node) {
    ConstantPool* pool = current->clazz != nullptr ? current->clazz->getPool() : nullptr;
    switch (node->getType()) {
    case JT_CALL_NAME: {
        ATree* name = node->firstChild();
        ATree* first = name != nullptr ? name->firstChild() : nullptr;
        if (first == nullptr) {
            fatalAt("Thread::run: cannot find class");
            return -1;
        }
        if (first->nextSibling() == nullptr) {
            const char* method = pool->getUtf8(first->getPayload());
            if (current->thisInstance != nullptr) {
                return current->thisInstance->callMethod(this, method);
            }
            return current->clazz->callStatic(this, method);
        }
        ATree* cursor = first;
        Variable* receiver = evalName(&cursor, true);
        if (halted) {
            return -1;
        }
        if (receiver != nullptr && cursor != nullptr) {
            const char* method = pool->getUtf8(cursor->getPayload());
            Instance* object =
                is_reference(receiver->getType()) ? receiver->getInstance() : nullptr;
            if (object == nullptr) {
                fatalAt("Thread::run: [illegal methodcall] null.%s() type:%s",
                        method != nullptr ? method : "", receiver->getType());
                return -1;
            }
            return object->callMethod(this, method);
        }
        cursor = first;
        Class* clazz = machine->classFromNameNode(current->clazz, &cursor);
        if (clazz == nullptr || cursor == nullptr) {
            fatalAt("Thread::run: cannot find class");
            return -1;
        }
        return clazz->callStatic(this, pool->getUtf8(cursor->getPayload()));
    }
    case JT_METHOD_NAME: {
        const char* method = pool->getUtf8(node->getPayload());
        Value receiver(nullptr);
        if (!current->valueStack()->popInto(&receiver)) {
            return -1;
        }
        Instance* object = is_reference(receiver.getType()) ? receiver.getInstance() : nullptr;
        if (object == nullptr) {
            fatalAt("Thread::run: [illegal methodcall] null.%s() type:%s",
                    method != nullptr ? method : "", receiver.getType());
            return -1;
        }
        return object->callMethod(this, method);
    }
    case JT_SUPER_METHOD_NAME:
        return callMethod(current->clazz->getSuperclass(), current->thisInstance,
                          pool->getUtf8(node->getPayload()));
    case JT_THIS_CALL:
        return current->thisInstance->callConstructor(this, current->clazz);
    case JT_SUPER_CALL: {
        Class* parent = current->clazz->getSuperclass();
        if (parent == nullptr) {
            // Nothing is called: the arguments and their count go.
            ValueStack* stack = current->valueStack();
            Value count(nullptr);
            if (!stack->popInto(&count)) {
                return -1;
            }
            int arguments = count.getInt() < stack->count() ? count.getInt() : stack->count();
            stack->drop(arguments > 0 ? arguments : 0);
            return 1;
        }
        return current->thisInstance->callSuperConstructor(this, parent);
    }
    case JT_NEW_INIT: {
        int top = stackCount() - 1;
        Value* count = stackAt(top);
        Value* made = count != nullptr ? stackAt(top - 1 - count->getInt()) : nullptr;
        Instance* object = made != nullptr ? made->getInstance() : nullptr;
        if (object == nullptr) {
            fatalAt("Thread::run: (JT_NEW_INIT) no new instance");
            return -1;
        }
        return object->callMethod(this, "<init>");
    }
    default:
        return 1;
    }
}

int Thread::exitNode(ATree*& node) {
    switch (node->getType()) {
    case JT_ARGS: {
        int count = 0;
        for (ATree* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
            ++count;
        }
        current->valueStack()->pushInt(vm_types.intType, count);
        return EXIT_DONE;
    }
    case JT_RETURN:
        current->valueStack()->pushInt(vm_types.intType, 0);
        return EXIT_DONE;
    case JT_RETURN_VALUE:
        if (current->valueStack()->plainTop() == nullptr) {
            halted = true;
            return EXIT_HALT;
        }
        return EXIT_DONE;
    case JT_METHOD_EXIT:
    case JT_CTOR_EXIT: {
        Value result(nullptr);
        if (!current->valueStack()->popInto(&result)) {
            halted = true;
            return EXIT_HALT;
        }
        if (frameCount() <= 1) {
            // Nothing to return to: the thread ends here.
            return EXIT_FINISHED;
        }
        endFrame(current);
        loadPc();
        if (node->getType() == JT_METHOD_EXIT) {
            current->valueStack()->pushCopy(result);
        }
        if (currentNode == nullptr) {
            return EXIT_FINISHED;
        }
        node = currentNode;
        return EXIT_RESUMED;
    }
    case JT_LOCAL_DEF: {
        Value value(nullptr);
        if (!current->valueStack()->popInto(&value)) {
            halted = true;
            return EXIT_HALT;
        }
        Variable* local = popVariable();
        if (local == nullptr) {
            halted = true;
            return EXIT_HALT;
        }
        operators->assignOp(local, &value, VM_ASSIGN);
        return EXIT_DONE;
    }
    case JT_ASSIGN: {
        Variable* target = popVariable();
        if (target == nullptr) {
            halted = true;
            return EXIT_HALT;
        }
        ValueStack* stack = current->valueStack();
        Value* value = stack->plainTop();
        if (value == nullptr) {
            halted = true;
            return EXIT_HALT;
        }
        operators->assignOp(target, value, node->getPayload());
        stack->drop(1);
        if (!vm_tree_is_statement(node)) {
            stack->pushCopy(*target);
        }
        return EXIT_DONE;
    }
    case JT_FIELD_ACCESS: {
        const char* name = current->clazz->getPool()->getUtf8(node->getPayload());
        Value object(nullptr);
        if (!current->valueStack()->popInto(&object)) {
            halted = true;
            return EXIT_HALT;
        }
        Instance* instance = is_reference(object.getType()) ? object.getInstance() : nullptr;
        if (instance == nullptr) {
            fatalAt("Thread::run: [illegal fieldaccess] null.%s", name != nullptr ? name : "");
            return EXIT_HALT;
        }
        Variable* field = instance->getVariable(name);
        if (field == nullptr) {
            fatalAt("Thread::run: [illegal fieldaccess] %s.%s", instance->getClassName(),
                    name != nullptr ? name : "");
            return EXIT_HALT;
        }
        current->valueStack()->pushVariable(field);
        return EXIT_DONE;
    }
    case JT_OP:
        if (operatorExit(node) != 0) {
            halted = true;
            return EXIT_HALT;
        }
        if (vm_tree_is_statement(node) && stackCount() > 0) {
            current->valueStack()->drop(1);
        }
        return EXIT_DONE;
    default:
        return EXIT_DONE;
    }
}

int Thread::operatorExit(ATree* node) {
    int code = node->getPayload();
    switch (code) {
    case JT_OP_OR:
    case JT_OP_AND:
    case JT_OP_BIT_OR:
    case JT_OP_BIT_XOR:
    case JT_OP_BIT_AND:
    case JT_OP_NOT_EQUAL:
    case JT_OP_EQUAL:
    case JT_OP_GREATER_EQUAL:
    case JT_OP_LESS_EQUAL:
    case JT_OP_GREATER:
    case JT_OP_LESS:
    case JT_OP_SHIFT_RIGHT_UNSIGNED:
    case JT_OP_SHIFT_RIGHT:
    case JT_OP_SHIFT_LEFT:
    case JT_OP_SUBTRACT:
    case JT_OP_ADD:
    case JT_OP_REMAINDER:
    case JT_OP_DIVIDE:
    case JT_OP_MULTIPLY: {
        ValueStack* stack = current->valueStack();
        if (stack->count() < 2) {
            stack->clear();
            stack->plainTop(); // the underflow
            return -1;
        }
        Value* right = stack->plainAt(stack->count() - 1);
        Value* left = stack->plainAt(stack->count() - 2);
        ValueOperators* ops = operators;
        switch (code) {
        case JT_OP_OR:
            ops->logicalOr(left, right);
            break;
        case JT_OP_AND:
            ops->logicalAnd(left, right);
            break;
        case JT_OP_BIT_OR:
            ops->bitOr(left, right);
            break;
        case JT_OP_BIT_XOR:
            ops->bitXor(left, right);
            break;
        case JT_OP_BIT_AND:
            ops->bitAnd(left, right);
            break;
        case JT_OP_NOT_EQUAL:
            ops->notEqual(left, right);
            break;
        case JT_OP_EQUAL:
            ops->equal(left, right);
            break;
        case JT_OP_GREATER_EQUAL:
            ops->greaterEqual(left, right);
            break;
        case JT_OP_LESS_EQUAL:
            ops->lessEqual(left, right);
            break;
        case JT_OP_GREATER:
            ops->greater(left, right);
            break;
        case JT_OP_LESS:
            ops->less(left, right);
            break;
        case JT_OP_SHIFT_RIGHT_UNSIGNED:
            machine->numericPromotion(right, left);
            if (left->getType()[0] != 'I' || right->getType()[0] != 'I') {
                vm_fatal("non-integral operands (lsr)");
            } else {
                left->setInt(vm_int_shift_right_unsigned(left->getInt(), right->getInt()));
            }
            break;
        case JT_OP_SHIFT_RIGHT:
            ops->shiftRight(right, left);
            break;
        case JT_OP_SHIFT_LEFT:
            ops->shiftLeft(right, left);
            break;
        case JT_OP_SUBTRACT:
            ops->subtract(left, right);
            break;
        case JT_OP_ADD:
            ops->add(left, right);
            break;
        case JT_OP_REMAINDER:
            ops->modulo(left, right);
            break;
        case JT_OP_DIVIDE:
            ops->divide(left, right);
            break;
        default:
            ops->multiply(left, right);
            break;
        }
        stack->drop(1);
        return 0;
    }
    case JT_OP_COMPLEMENT:
    case JT_OP_NOT:
    case JT_OP_NEGATE: {
        Value* value = current->valueStack()->plainTop();
        if (value == nullptr) {
            return -1;
        }
        if (code == JT_OP_COMPLEMENT) {
            operators->bitNot(value);
        } else if (code == JT_OP_NOT) {
            operators->logicalNot(value);
        } else {
            operators->negate(value);
        }
        return 0;
    }
    case JT_OP_POST_INCREMENT:
    case JT_OP_POST_DECREMENT:
    case JT_OP_PRE_INCREMENT:
    case JT_OP_PRE_DECREMENT: {
        Variable* variable = popVariable();
        if (variable == nullptr) {
            return -1;
        }
        bool post = code == JT_OP_POST_INCREMENT || code == JT_OP_POST_DECREMENT;
        if (post) {
            current->valueStack()->pushCopy(*variable);
        }
        if (code == JT_OP_POST_INCREMENT || code == JT_OP_PRE_INCREMENT) {
            operators->increment(variable);
        } else {
            operators->decrement(variable);
        }
        if (!post) {
            current->valueStack()->pushVariable(variable);
        }
        return 0;
    }
    case JT_OP_INSTANCEOF: {
        Value popped(nullptr);
        if (!current->valueStack()->popInto(&popped)) {
            return -1;
        }
        Value* value = &popped;
        ATree* typeNode = node->findChild(JT_TYPE_REF);
        Class* target =
            typeNode != nullptr
                ? machine->findClass(current->clazz->getPool()->getUtf8(typeNode->getPayload()))
                : nullptr;
        Instance* object = is_reference(value->getType()) ? value->getInstance() : nullptr;
        int answer = 0;
        for (Class* at = object != nullptr ? object->getClass() : nullptr;
             at != nullptr && target != nullptr; at = at->getSuperclass()) {
            if (at == target) {
                answer = 1;
                break;
            }
        }
        current->valueStack()->pushInt(vm_types.intType, answer);
        return 0;
    }
    default:
        return 0;
    }
}

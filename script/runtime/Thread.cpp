/*
 * Prepares script calls, keeps the stack of frames and records waiting, sleeping and stopping as
 * flags. A call begins with the arguments and their count on the current frame's value stack. The
 * lookup by name and argument types removes the count, and the call step then moves the arguments
 * into the locals of a new frame or handles the method without one. The position in the code lives
 * in currentNode and is saved into the caller's frame before another method takes over. Finished
 * frames go back to the machine for reuse.
 */
#include "script/runtime/Thread.h"

#include "platform/sys_clock.h"
#include "platform/sys_token.h"
#include "script/compiler/ATree.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Signature.h"
#include "script/runtime/Value.h"
#include "script/runtime/ValueOperators.h"
#include "script/runtime/ValueStack.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"
#include "script/runtime/vm_types.h"

Thread::Thread(JavaMachine* owner, int threadPriority, std::uint32_t threadFlags,
               const char* threadName)
    : priority(threadPriority), flags(threadFlags), machine(owner), operators(owner->operators()),
      name(threadName) {
    // A call from native code needs the base frame and the method's; nested
    // script calls grow the stack from there.
    frames.reserve(kFrameRoom);
    // The base frame has no class or code; its value stack receives the arguments before any
    // method has a frame.
    pushFrame(newFrame(nullptr, nullptr, nullptr, 0, nullptr));
    machine->threadList()->append(this);
}

Thread::~Thread() {
    if (isAlive()) {
        vm_fatal("Thread::~Thread: thread still alive");
        return;
    }
    // The cursor moves on while this thread can still name its successor; otherwise it would point
    // at a deleted object.
    if (machine->schedulerCursor == this) {
        machine->schedulerCursor = static_cast<Thread*>(next());
    }
    // Script code that still holds the object reads 0 in its first variable from now on.
    if (scriptInstance != nullptr) {
        if (Variable* pointer = scriptInstance->getVariableAt(0)) {
            pointer->setInt(0);
        }
    }
    // Frames go from the top down. The loop relies on endFrame shrinking the list.
    while (frames.count() > 0) {
        endFrame(static_cast<CallFrame*>(frames.get(frames.count() - 1)));
    }
    if (tokenTaken) {
        sys_token_drop(this);
    }
}

int Thread::token() {
    int token = sys_token_of(this, TOKEN_THREAD);
    // Remembered so that the destructor drops a token only if one was handed out.
    if (token != 0) {
        tokenTaken = true;
    }
    return token;
}

void Thread::pushFrame(CallFrame* frame) {
    frames.push(frame);
    current = frame;
}

CallFrame* Thread::newFrame(Class* clazz, ATree* tree, Instance* instance, int locals,
                            const char* methodName) {
    // A recycled frame gets the same arguments through reuse as a new one does through its
    // constructor.
    if (CallFrame* spare = machine->takeFrame()) {
        spare->reuse(this, clazz, tree, instance, locals, methodName);
        return spare;
    }
    return new CallFrame(this, clazz, tree, instance, locals, methodName);
}

void Thread::endFrame(CallFrame* frame) {
    // Emptied before the machine keeps it, because newFrame may then hand it to another thread.
    frame->empty();
    machine->keepFrame(frame);
}

void Thread::runInitializer(CallFrame* frame, ATree* initializer, Variable* target) {
    pushFrame(frame);
    currentNode = initializer;
    runRoot = nullptr;
    // This replaces all earlier flags. The temporary flag also turns sleep into a no-op during the
    // run.
    flags = VM_THREAD_TEMPORARY;
    run(0.0f);
    Value result(nullptr);
    if (current->valueStack()->popInto(&result)) {
        operators->assignOp(target, &result, VM_ASSIGN);
    } else {
        // An initializer that leaves no value still leads to an assignment, with a null source.
        operators->assignOp(target, nullptr, VM_ASSIGN);
    }
}

void Thread::frameGone(CallFrame* frame) {
    int top = frames.count() - 1;
    // The top frame needs one pop, and the frame below becomes current.
    if (top >= 0 && frames.get(top) == frame) {
        frames.pop();
        current = top > 0 ? static_cast<CallFrame*>(frames.get(top - 1)) : nullptr;
        return;
    }
    int at = frames.count() - 1;
    while (at >= 0 && frames.get(at) != frame) {
        --at;
    }
    if (at >= 0) {
        // Frames above the leaving one are set aside and put back in order: with A B C D and B
        // leaving, above holds D, C, and C then D are pushed again.
        T_Container above;
        while (frames.count() > at + 1) {
            above.push(frames.pop());
        }
        frames.pop();
        while (above.count() > 0) {
            frames.push(above.pop());
        }
    }
    // Taken from the list again, so it is right even when the frame was not found.
    current =
        frames.count() > 0 ? static_cast<CallFrame*>(frames.get(frames.count() - 1)) : nullptr;
}

CallFrame* Thread::frameAt(int position) const {
    return static_cast<CallFrame*>(frames.get(position));
}

void Thread::wait(Instance* on) {
    if ((flags & VM_THREAD_WAITING) != 0) {
        vm_fatal("Thread::wait: already waiting");
        return;
    }
    flags |= VM_THREAD_WAITING;
    monitor = on;
}

void Thread::notify() {
    if ((flags & VM_THREAD_WAITING) == 0) {
        vm_fatal("Thread::notify: not waiting");
        return;
    }
    flags &= ~static_cast<std::uint32_t>(VM_THREAD_WAITING);
}

void Thread::stop() {
    // notify leaves monitor set, so the waiting flag decides whether it still counts.
    if ((flags & VM_THREAD_WAITING) != 0 && monitor != nullptr) {
        monitor->notify(this);
    }
    flags |= VM_THREAD_STOPPED;
}

void Thread::sleep(float milliseconds) {
    // A temporary thread runs to completion inside one call: a sleep would
    // end that run with the call unfinished.
    if ((flags & VM_THREAD_TEMPORARY) != 0) {
        return;
    }
    // An absolute time: sleep(500) at 2000 ms gives 2500.
    wakeTime = sys_time_ms() + milliseconds;
    flags |= VM_THREAD_SLEEPING;
}

Class* Thread::currentClass() const {
    return current != nullptr ? current->clazz : nullptr;
}

void Thread::loadPc() {
    currentNode = current != nullptr ? current->node : nullptr;
}

void Thread::savePc() {
    if (current != nullptr) {
        current->node = currentNode;
    }
}

void Thread::pushValue(Value* value) {
    // A variable goes on the stack as the object itself. Anything else is copied and deleted, so
    // the caller must not use value afterwards.
    if (value->kind() == 2) {
        current->valueStack()->pushVariable(static_cast<Variable*>(value));
        return;
    }
    current->valueStack()->pushCopy(*value);
    delete value;
}

Value* Thread::popValue() {
    // The caller owns the returned copy; an empty stack gives null.
    auto* copy = new Value(nullptr);
    if (!current->valueStack()->popInto(copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

Variable* Thread::popVariable() {
    bool wasVariable = false;
    Variable* top = current->valueStack()->popEntry(&wasVariable);
    if (!wasVariable) {
        char location[256];
        machine->locationSuffix(location, static_cast<int>(sizeof(location)));
        vm_fatal("stack access: value on top (instead of variable)%s", location);
        return nullptr;
    }
    return top;
}

int Thread::pushArguments(const T_List* arguments) {
    int count = 0;
    ValueStack* stack = current->valueStack();
    for (T_ListNode* node = arguments != nullptr ? arguments->first() : nullptr; node != nullptr;
         node = node->next()) {
        stack->pushCopy(*static_cast<Value*>(node));
        ++count;
    }
    // For arguments a and b the stack ends as a, b, 2. findMethod and the Signature constructor
    // expect the count on top; a null list pushes just 0.
    stack->pushInt(vm_types.intType, count);
    return count;
}

int Thread::stackCount() const {
    return current != nullptr ? current->valueStack()->count() : 0;
}

Value* Thread::stackAt(int position) const {
    return current != nullptr ? current->valueStack()->at(position) : nullptr;
}

// Expects the arguments and their count on the current stack. For script methods, 0 means a frame
// was pushed and still has to run, and 1 means an empty method is already finished.
int Thread::callMethod(Class* clazz, Instance* instance, const char* methodName) {
    MethodRef method = findMethod(clazz, methodName);
    if (!method) {
        return -1;
    }
    return callmethod(method, clazz, instance);
}

MethodRef Thread::findMethod(Class* clazz, const char* methodName) {
    if (clazz == nullptr) {
        vm_fatal("callMethod: null clazz  %s", methodName != nullptr ? methodName : "");
        return MethodRef{};
    }
    // The argument types for the lookup kept from earlier calls: the count
    // on top, the arguments below it.
    ValueStack* stack = current->valueStack();
    int depth = stack->count();
    int count = depth > 0 ? stack->at(depth - 1)->getInt() : -1;
    // An empty stack gives count -1 and fails this test. With depth 3 and count 2 it passes, and
    // the types come from positions 0 and 1.
    bool keepable =
        methodName != nullptr && count >= 0 && count <= Class::kCallTypes && count < depth;
    const char* types[Class::kCallTypes];
    if (keepable) {
        for (int i = 0; i < count; ++i) {
            types[i] = stack->at(depth - 1 - count + i)->getType();
        }
        if (MethodRef found = clazz->foundMethod(methodName, types, count)) {
            // Drops just the count. The Signature constructor below pops it too, so on either path
            // callmethod finds the last argument on top.
            stack->drop(1);
            return found;
        }
    }
    Signature arguments(this);
    MethodRef method = clazz->getMethodRef(methodName, &arguments);
    // Failed lookups are not kept, so a later call searches again.
    if (method && keepable) {
        clazz->keepMethod(methodName, types, count, method);
    }
    if (!method) {
        char location[256];
        machine->locationSuffix(location, static_cast<int>(sizeof(location)));
        const char* text = arguments.getText();
        vm_fatal("Thread::callMethod: \"%s%s%s\" not found%s", clazz->getName(), methodName,
                 text != nullptr ? text : "", location);
    }
    return method;
}

int Thread::callmethod(const MethodRef& method, Class* lookup, Instance* instance) {
    MethodEntry* entry = method.entry;
    Class* owner = method.owner;
    bool isStatic = (entry->flags & VM_ACC_STATIC) != 0;
    if (!isStatic && instance == nullptr) {
        char location[256];
        machine->locationSuffix(location, static_cast<int>(sizeof(location)));
        vm_fatal("Thread::callMethod: instance method called with no instance%s", location);
        return -1;
    }
    if ((entry->flags & VM_ACC_NATIVE) != 0) {
        return callNative(method, lookup, instance);
    }
    // The parameter types, read from the signature once.
    int params = entry->keptParams;
    if (params < 0) {
        Signature* signature = owner->methodSignature(entry);
        params = signature->paramCount();
        // A method with more parameters than the array holds leaves keptParams negative, and its
        // signature is asked on each call.
        if (params <= MethodEntry::kKeptParams) {
            for (int p = 0; p < params; ++p) {
                entry->paramTypes[p] = signature->paramType(p);
            }
            entry->keptParams = static_cast<std::int8_t>(params);
        }
    }
    // body is 0 until first use, then 1 for nothing to run or 2 for a tree with code.
    if (entry->body == 0) {
        entry->tree = owner->codeTree(entry->code);
        entry->body = entry->tree != nullptr && entry->tree->firstChild() != nullptr ? 2 : 1;
        entry->compiled = entry->body == 2 ? owner->treeCode(entry->code) : nullptr;
    }
    ATree* tree = entry->tree;
    // No frame is made for an empty method, but the stack must still balance: for "(II)I" two
    // arguments are popped and one 0 is pushed.
    if (entry->body == 1) {
        Value argument(nullptr);
        for (int p = 0; p < params; ++p) {
            current->valueStack()->popInto(&argument);
        }
        if (owner->methodSignature(entry)->returnType() != nullptr) {
            current->valueStack()->pushInt(vm_types.intType, 0);
        }
        return 1;
    }
    // Stores the caller's position before currentNode is overwritten below; loadPc brings it back.
    savePc();
    const char* methodName =
        entry->nameText != nullptr ? entry->nameText : owner->methodName(entry);
    CallFrame* frame = newFrame(owner, tree, instance, entry->locals, methodName);
    frame->code = entry->compiled;
    frame->codeKnown = true;
    // The instance becomes the first local, ahead of the parameters.
    if (!isStatic) {
        // Typed with the instance's own class, not the declaring one.
        frame->appendLocal(instance->getClassName())->setInstance(instance);
    }
    ValueStack* arguments = current->valueStack();
    // The last argument lies on top, so locals are appended in reverse: for "(IF)" the F comes
    // before the I.
    for (int p = params - 1; p >= 0; --p) {
        const char* type = entry->keptParams >= 0 ? entry->paramTypes[p]
                                                  : owner->methodSignature(entry)->paramType(p);
        Variable* parameter = frame->appendLocal(type);
        // An argument of the parameter's own type is its value as it is,
        // taken where it lies.
        int top = arguments->count() - 1;
        const Value* given = top >= 0 ? arguments->at(top) : nullptr;
        if (given != nullptr && given->getType() == type && type != nullptr &&
            (type[0] == 'I' || type[0] == 'F' || type[0] == 'L' || type[0] == '[')) {
            // The payload is copied before drop removes the entry that given points to.
            parameter->setPayload(given->getPayload());
            arguments->drop(1);
            continue;
        }
        Value argument(nullptr);
        arguments->popInto(&argument);
        operators->assign(parameter, &argument);
    }
    // Pushed last, because the loop above takes the arguments from the caller's frame.
    pushFrame(frame);
    currentNode = tree;
    return 0;
}

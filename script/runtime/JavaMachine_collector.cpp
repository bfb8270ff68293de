// The mark-and-sweep collector. Roots: the world's root game objects, the
// threads (their script objects, stacks and locals) and the class statics.
#include "platform/sys_main_log.h"
#include "script/runtime/Block.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/ScriptServices.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"

namespace {

constexpr int kWorldRoots = 3;

// Marks the instance a reference value holds and pushes it for its own
// references. Whether an object is an array is its class's business, not
// the value's type: an Object variable may hold an array.
inline __attribute__((always_inline)) void mark_value(T_Container* stack, Value* value) {
    const char* type = value != nullptr ? value->getType() : nullptr;
    if (type == nullptr || (type[0] != 'L' && type[0] != '[')) {
        return;
    }
    Instance* object = value->getInstance();
    if (object == nullptr || (object->flags & VM_INSTANCE_MARKED) != 0) {
        return;
    }
    if (type[0] == '[' && (object->getClass() == nullptr || !object->getClass()->isArray())) {
        vm_fatal("gc: type inconsistency");
        return;
    }
    object->flags |= VM_INSTANCE_MARKED;
    stack->push(object);
}

void mark_instance(T_Container* stack, Instance* object) {
    if (object != nullptr && (object->flags & VM_INSTANCE_MARKED) == 0) {
        object->flags |= VM_INSTANCE_MARKED;
        stack->push(object);
    }
}

bool is_array(Instance* object) {
    return object->getClass() != nullptr && object->getClass()->isArray();
}

// Arrays are drained through the stack as well, so nested arrays need no
// recursion on the C++ stack.
void drain(T_Container* stack) {
    while (stack->count() > 0) {
        auto* object = static_cast<Instance*>(stack->pop());
        if (is_array(object)) {
            for (int i = object->arrayLength() - 1; i >= 0; --i) {
                mark_value(stack, object->getArrayElement(i));
            }
            continue;
        }
        Block* variables = object->getVariables();
        for (int i = variables != nullptr ? variables->count() - 1 : -1; i >= 0; --i) {
            mark_value(stack, variables->at(i));
        }
    }
}

// Marks the Strings object references directly (its variables, or its
// elements), which the sweep would otherwise finalize at once, before the
// object's own finalizer has read them.
void keep_strings(Instance* object, Class* stringClass) {
    auto keep = [stringClass](Value* value) {
        const char* type = value != nullptr ? value->getType() : nullptr;
        if (type == nullptr || (type[0] != 'L' && type[0] != '[')) {
            return;
        }
        Instance* referenced = value->getInstance();
        if (referenced != nullptr && referenced->getClass() == stringClass) {
            referenced->flags |= VM_INSTANCE_MARKED;
        }
    };
    if (is_array(object)) {
        for (int i = object->arrayLength() - 1; i >= 0; --i) {
            keep(object->getArrayElement(i));
        }
        return;
    }
    Block* variables = object->getVariables();
    for (int i = variables != nullptr ? variables->count() - 1 : -1; i >= 0; --i) {
        keep(variables->at(i));
    }
}

} // namespace

int JavaMachine::gc() {
    delete markStack;
    markStack = new T_Container;
    if (vm_services.worldRootInstances != nullptr) {
        Instance* roots[kWorldRoots] = {};
        int count = vm_services.worldRootInstances(roots, kWorldRoots);
        for (int i = 0; i < count && i < kWorldRoots; ++i) {
            mark_instance(markStack, roots[i]);
        }
    }
    for (T_ListNode* node = threads->first(); node != nullptr; node = node->next()) {
        auto* thread = static_cast<Thread*>(node);
        mark_instance(markStack, thread->scriptInstance);
        for (int f = thread->frameCount() - 1; f >= 0; --f) {
            CallFrame* frame = thread->frameAt(f);
            ValueStack* values = frame->valueStack();
            for (int i = values->count() - 1; i >= 0; --i) {
                mark_value(markStack, values->at(i));
            }
            for (int i = frame->localCapacity() - 1; i >= 0; --i) {
                mark_value(markStack, frame->localAt(i));
            }
        }
    }
    for (T_ListNode* node = classes->first(); node != nullptr; node = node->next()) {
        Block* statics = static_cast<Class*>(node)->getStatics();
        for (int i = statics != nullptr ? statics->count() - 1 : -1; i >= 0; --i) {
            mark_value(markStack, statics->at(i));
        }
    }
    drain(markStack);

    Class* stringClass = findClass("LString;");
    T_ListNode* last = nullptr;
    int total = 0;
    if (stringClass != nullptr) {
        for (T_ListNode* node = queued->first(); node != nullptr; node = node->next()) {
            keep_strings(static_cast<Instance*>(node), stringClass);
        }
    }
    // One pass counts the instances and keeps the Strings of those the sweep
    // will finalize (keeping marks only Strings, which that test passes by).
    for (T_ListNode* node = instances->first(); node != nullptr; node = node->next()) {
        last = node;
        ++total;
        auto* object = static_cast<Instance*>(node);
        if (stringClass != nullptr &&
            (object->flags & (VM_INSTANCE_MARKED | VM_INSTANCE_PINNED)) == 0 &&
            object->getClass() != stringClass) {
            keep_strings(object, stringClass);
        }
    }
    // Instances made by finalizers during the sweep come after last and are
    // left for the next collection.
    int collected = 0;
    T_ListNode* node = instances->first();
    while (node != nullptr && total > 0) {
        T_ListNode* next = node == last ? nullptr : node->next();
        auto* object = static_cast<Instance*>(node);
        if ((object->flags & (VM_INSTANCE_MARKED | VM_INSTANCE_PINNED)) != 0) {
            object->flags &= ~static_cast<std::uint32_t>(VM_INSTANCE_MARKED);
        } else {
            object->finalize(1);
            ++collected;
        }
        node = next;
    }
    sys_main_log.printf("gc: collected %d of %d instances\n", collected, total);
    return collected;
}

/*
 * Carries a script object from creation to deletion. initialize builds its variable block from the
 * class layout, runs field initialisers and puts it in the live list; finalize runs the script
 * finalizer at once or queues the object for it; the destructor runs it if that never happened.
 * Moving between the machine's lists is an unlink followed by an append, so an object is in one
 * list at a time. Array elements sit in a separate container, reached through a token in the
 * block's second variable.
 */
#include "script/runtime/Instance.h"

#include "platform/sys_token.h"
#include "script/runtime/Block.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Value.h"
#include "script/runtime/ValueOperators.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"
#include "script/runtime/vm_types.h"

Instance::~Instance() {
    if ((flags & VM_INSTANCE_FINALIZED) == 0 && clazz != nullptr) {
        runFinalizer();
    }
    // Must come before the block is destroyed, since the container's token is read from a variable
    // in it.
    freeElements();
    Block::destroy(variables);
    delete waiters;
    if ((flags & VM_INSTANCE_TOKEN) != 0) {
        sys_token_drop(this);
    }
}

int Instance::token() {
    int token = sys_token_of(this, TOKEN_INSTANCE);
    // The flag is set only for a real token, so the destructor drops just what was registered.
    if (token != 0) {
        flags |= VM_INSTANCE_TOKEN;
    }
    return token;
}

void Instance::initialize(Class* instanceClass, int length) {
    JavaMachine* machine = instanceClass->getMachine();
    ++machine->created;
    clazz = instanceClass;
    // Clears every flag but the token's: the destructor must still drop the token, and the
    // finalizer may run again for the new contents.
    flags &= VM_INSTANCE_TOKEN;
    delete waiters;
    waiters = nullptr;
    Class::InstanceLayout* layout = clazz->instanceLayout();
    // Initialisers run on a temporary thread; without any nothing runs.
    Thread* thread = layout->anyInitializer
                         ? new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-INSTVAR-INI")
                         : nullptr;
    Block::destroy(variables);
    // An array needs two more places, for "length" and "ptr": with 1 field in the layout the block
    // is made for 3.
    variables = Block::make(machine, (clazz->isArray() ? 2 : 0) + layout->count);
    unlink();
    machine->instanceList()->append(this);
    array = clazz->isArray();
    if (array) {
        if (length <= 0) {
            vm_fatal("Instance::initialize: length 0 array");
            return;
        }
        variables->appendNew(vm_types.intType, "length", true)->setInt(length);
        auto* elements = new T_Container;
        elements->reserve(length);
        Variable* pointer = variables->appendNew(vm_types.intType, "ptr", true);
        pointer->setInt(sys_token_of(elements, TOKEN_OTHER));
        // Skips the first character of the class name to get the element type: "[LString;" gives
        // "LString;".
        const char* elementType = machine->internName(nullptr, clazz->getName() + 1);
        for (int i = 0; i < length; ++i) {
            elements->push(new Variable(elementType, nullptr));
        }
    }
    for (int i = 0; i < layout->count; ++i) {
        const Class::InstanceField& field = layout->fields[i];
        Variable* variable = variables->appendNew(field.type, field.name, !layout->checked);
        if (variable == nullptr) {
            return;
        }
        // anyInitializer must be true whenever a field has an initialiser, because thread is used
        // here without a null check. Fields later in the layout are not in the block yet when this
        // one's initialiser runs.
        if (field.initializer != nullptr) {
            // These frames stay on the temporary thread and go with it.
            auto* frame = new CallFrame(thread, field.owner, field.initializer, this, 0, nullptr);
            thread->runInitializer(frame, field.initializer, variable);
        }
    }
    // Set only once all fields are made, so the third argument of appendNew above stays true until
    // one instance has got this far.
    layout->checked = true;
    if (thread != nullptr) {
        thread->stop();
    }
    if (clazz->derivesFromThread()) {
        auto* custom = new Thread(machine, 0, VM_THREAD_NOT_STARTED, "THRD-CUSTOM");
        custom->scriptInstance = this;
        if (Variable* pointer = variables->get("ptr")) {
            pointer->setInt(custom->token());
        }
    }
    delete thread;
}

Variable* Instance::getVariable(const char* name) {
    if (Variable* shared = clazz != nullptr ? clazz->getStatic(name) : nullptr) {
        return shared;
    }
    return variables != nullptr ? variables->get(name) : nullptr;
}

Variable* Instance::getVariableAt(int position) {
    return variables != nullptr ? variables->getAt(position) : nullptr;
}

const char* Instance::getClassName() const {
    return clazz != nullptr ? clazz->getName() : nullptr;
}

T_Container* Instance::elementContainer() {
    // Position 1 is "ptr" because initialize appends "length" first; arrayLength relies on
    // position 0 in the same way.
    Variable* pointer = array ? variables->getAt(1) : nullptr;
    return pointer != nullptr
               ? static_cast<T_Container*>(sys_token_get(pointer->getInt(), TOKEN_OTHER))
               : nullptr;
}

int Instance::arrayLength() {
    Variable* count = array ? variables->getAt(0) : nullptr;
    return count != nullptr ? count->getInt() : 0;
}

Variable* Instance::getArrayElement(int i) {
    if (!array) {
        return nullptr;
    }
    int length = arrayLength();
    // For a length of 3 the valid indices are 0 to 2.
    if (i < 0 || i >= length) {
        vm_fatal("Instance::getArrayElement: index (%d) out of bounds (%d) for variable %s", i,
                 length, "length");
        return nullptr;
    }
    T_Container* elements = elementContainer();
    if (elements == nullptr) {
        vm_fatal("Instance::getArrayElement: null array ptr for variable %s", "ptr");
        return nullptr;
    }
    return static_cast<Variable*>(elements->get(i));
}

void Instance::freeElements() {
    T_Container* elements = elementContainer();
    if (elements == nullptr) {
        return;
    }
    for (int i = 0; i < elements->count(); ++i) {
        delete static_cast<Variable*>(elements->get(i));
    }
    sys_token_drop(elements);
    delete elements;
    // Replaces the token of the container just deleted, so the variable no longer refers to it.
    variables->getAt(1)->setInt(0);
}

int Instance::callMethod(Thread* thread, const char* name) {
    return thread->callMethod(clazz, this, name);
}

int Instance::callConstructor(Thread* thread, Class* constructorClass) {
    return thread->callMethod(constructorClass, this, "<init>");
}

int Instance::callSuperConstructor(Thread* thread, Class* constructorClass) {
    if (constructorClass == nullptr) {
        // No call was set up; 1 differs from the 0 after which runFinalizer runs its thread.
        return 1;
    }
    return thread->callMethod(constructorClass, this, "<init>");
}

void Instance::finalize(int mode) {
    if (mode != 0 && mode != 1) {
        vm_fatal("Instance:finalize(int): unknown finalization mode requested");
        return;
    }
    if (mode == 0 || clazz->isSubclassOf("LString;") != nullptr) {
        runFinalizer();
        return;
    }
    unlink();
    clazz->getMachine()->finalizationQueue()->append(this);
}

void Instance::runFinalizer() {
    if ((flags & VM_INSTANCE_FINALIZED) != 0) {
        return;
    }
    // Set before any script code runs, so a nested call during the finalizer returns at once and
    // does not start it again.
    flags |= VM_INSTANCE_FINALIZED;
    JavaMachine* machine = clazz->getMachine();
    auto* thread = new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-FIN");
    thread->pushArguments(nullptr);
    if (callMethod(thread, "finalize") == 0) {
        thread->run(0.0f);
    }
    // Whatever the call left on the stack is owned here and must be deleted value by value.
    while (thread->stackCount() > 0) {
        delete thread->popValue();
    }
    thread->stop();
    // An array's elements stay until the array is deleted: another queued
    // object's finalizer may still read them.
    for (int i = variables->count() - 1; i >= 0; --i) {
        Variable* variable = variables->getAt(i);
        // Picks variables by the first letter of their type: one of type "LString;" is set to
        // null, one of type "I" keeps its value.
        if (variable->getType()[0] == 'L') {
            Value none(vm_types.nullType);
            machine->operators()->assign(variable, &none);
        }
    }
    // The object may still be in the live list or the queue, so it is taken out before it joins
    // the finalized list.
    unlink();
    machine->finalizedList()->append(this);
    delete thread;
}

#pragma once

#include "platform/T_Container.h"
#include "platform/T_VmList.h"
#include "platform/sys_blocks.h"

#include <cstdint>

class Block;
class Class;
class JavaMachine;
class Thread;
class Variable;

// Instance flags.
enum {
    VM_INSTANCE_MARKED = 0x02,    // marked by the collector
    VM_INSTANCE_FINALIZED = 0x04, // the finalizer has run
    VM_INSTANCE_PINNED = 0x08,    // never collected
    VM_INSTANCE_TOKEN = 0x10,     // registered under TOKEN_INSTANCE
};

// A script object: a block of variables (the root ancestor's first) and its
// class. An array is an instance of an array class whose block starts with
// "length" (the element count) and "ptr" (the token of the element container,
// whose unnamed variables the array owns). An instance lives in exactly one of
// the machine's lists: live instances, the finalization queue or the
// finalized list. Game thread only.
class Instance : public T_VmListNode {
public:
    Instance() = default;

    // Objects come from the per-thread small-block lists.
    static void* operator new(std::size_t bytes) { return sys_block_take(bytes); }
    static void operator delete(void* block, std::size_t bytes) { sys_block_give(block, bytes); }
    // Runs the finalizer when it has not run; deletes an array's elements,
    // the block and the waiter list.
    ~Instance() override;

    // Makes the variables of clazz (length elements for an array class; 0 is
    // the fatal error "Instance::initialize: length 0 array"), runs the
    // field initialisers and appends the instance to the machine's live list.
    // An object of a class derived from "LThread;" gets a not-started
    // "THRD-CUSTOM" thread whose token goes into its "ptr" variable.
    void initialize(Class* clazz, int length);

    // The instance's token of kind TOKEN_INSTANCE, registered on first use
    // and dropped when the instance is deleted (0 when the table is full).
    int token();

    // The class's statics first, then the own block.
    Variable* getVariable(const char* name);
    Variable* getVariableAt(int position);
    const char* getClassName() const;
    Class* getClass() const { return clazz; }
    Block* getVariables() const { return variables; }
    // Element i of an array. i negative or not below the length is the fatal
    // error "Instance::getArrayElement: index (i) out of bounds (length) for
    // variable length"; no container "... null array ptr for variable ptr".
    Variable* getArrayElement(int i);
    // The element count of an array, 0 for other objects.
    int arrayLength();

    // Thread::callMethod on the own class with this instance; the arguments
    // are already on thread's stack.
    int callMethod(Thread* thread, const char* name);
    // "<init>" of clazz on this instance.
    int callConstructor(Thread* thread, Class* clazz);
    // As callConstructor; 1 for a null class.
    int callSuperConstructor(Thread* thread, Class* clazz);

    // Monitors. wait marks thread waiting on this object and queues it
    // (result: its position); a temporary thread (flag 0x01), which runs to
    // completion inside one call, is neither marked nor queued (result -1).
    int wait(Thread* thread);
    // Wakes the most recent waiter; an empty monitor ignores the call.
    void notify();
    // Takes thread off the monitor; a thread not queued here is the fatal
    // error "Instance::notify(Thread*): inconsistency".
    void notify(Thread* thread);
    void notifyAll();
    int waiterCount() const { return waiters != nullptr ? waiters->count() : 0; }
    Thread* waiterAt(int position) const;

    // Mode 0 runs the finalizer now, mode 1 queues the instance for it;
    // Strings always use mode 0. Another mode is the fatal error
    // "Instance:finalize(int): unknown finalization mode requested".
    void finalize(int mode);
    // Once: calls "finalize" on a "THRD-FIN" thread, clears every reference
    // variable and moves the instance to the finalized list. An array keeps
    // its elements until it is deleted.
    void runFinalizer();

    std::uint32_t flags = 0;

private:
    T_Container* elementContainer();
    void freeElements();

    Block* variables = nullptr;
    // Kept apart from the class, which may be gone when a finalized instance
    // is deleted at shutdown.
    bool array = false;
    Class* clazz = nullptr;
    T_Container* waiters = nullptr;
};

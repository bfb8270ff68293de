#pragma once

#include "platform/T_Container.h"
#include "platform/T_VmList.h"
#include "platform/sys_blocks.h"
#include "script/runtime/ValueStack.h"

class ATree;
class Class;
class Instance;
class Thread;
class Variable;

// One call on a thread's frame stack: the operands of its expressions, its
// locals, the code it runs and where it continues. The frame owns its locals
// and the plain values left on its stack; a Variable pushed there (a name or
// an assignment target) belongs to its block, locals or array and is left
// alone. Deleting a frame takes it off its thread's stack.
class CallFrame : public T_VmListNode {
public:
    // A frame of clazz running tree for instance, with room for locals
    // variables. The base frame of a thread has no class, tree or instance.
    CallFrame(Thread* thread, Class* clazz, ATree* tree, Instance* instance, int locals,
              const char* methodName);
    ~CallFrame() override;

    // Frames come from the per-thread small-block lists.
    static void* operator new(std::size_t bytes) { return sys_block_take(bytes); }
    static void operator delete(void* block, std::size_t bytes) { sys_block_give(block, bytes); }

    // The operands, top at the end.
    ValueStack* valueStack() { return &values; }
    T_Container* locals() { return &localVariables; }
    // Appends a local the frame then owns.
    void addLocal(Variable* local);
    Variable* localAt(int slot) const;
    // Slots below the capacity (the method's locals count, or more when more
    // were appended) may be set; slots between are empty until then.
    int localCapacity() const;
    // Stores local (which the frame then owns) in slot, deleting the variable
    // there before. Result: 0, or -1 for a slot not below the capacity (local
    // stays the caller's).
    int setLocal(int slot, Variable* local);

    // The tree while the frame is new, later where it continues.
    ATree* node;
    Instance* thisInstance;
    Class* clazz;
    const char* methodName;
    Thread* thread;

private:
    ValueStack values;
    T_Container localVariables;
    int declaredLocals;
};

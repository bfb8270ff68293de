/*
 * Runs the life of a call frame and its local slots. The constructor or reuse prepares the slots,
 * setLocal and defineLocal fill them, and empty ends the locals and detaches the frame from its
 * thread. The slot array may move while locals are alive, but the own storage is replaced only in
 * prepare, after clear, because slots point into it.
 */
#include "script/runtime/CallFrame.h"

#include "platform/sys_memory.h"
#include "script/runtime/Thread.h"

#include <new>

FrameLocals::~FrameLocals() {
    // Must run before the two frees: it reads slots and compares addresses with the own storage.
    clear();
    sys_free(slots);
    sys_free(own);
}

void FrameLocals::growSlots(int wanted) {
    int grown = room * 2 > wanted ? room * 2 : wanted;
    auto** moved = static_cast<Variable**>(sys_alloc(grown * static_cast<int>(sizeof(Variable*))));
    for (int i = 0; i < grown; ++i) {
        // Entries past used are set to null, so the new array holds no undefined pointers.
        moved[i] = i < used ? slots[i] : nullptr;
    }
    sys_free(slots);
    slots = moved;
    room = grown;
}

void FrameLocals::prepare(int wanted) {
    clear();
    if (wanted > room) {
        growSlots(wanted);
    }
    if (wanted > ownRoom) {
        // No own variable is alive after clear, so the old storage is dropped without copying. It
        // never shrinks, which lets a reused frame keep its largest size.
        sys_free(own);
        own = static_cast<Variable*>(sys_alloc(wanted * static_cast<int>(sizeof(Variable))));
        ownRoom = wanted;
    }
}

CallFrame::CallFrame(Thread* owner, Class* frameClass, ATree* tree, Instance* instance, int locals,
                     const char* name)
    : node(tree), thisInstance(instance), clazz(frameClass), methodName(name), thread(owner),
      declaredLocals(locals > 0 ? locals : 0) {
    localVariables.prepare(declaredLocals);
}

CallFrame::~CallFrame() {
    empty();
}

// Expects a frame that empty has already run on: the operand stack is not cleared here, and the
// old thread is overwritten without being told.
void CallFrame::reuse(Thread* owner, Class* frameClass, ATree* tree, Instance* instance, int locals,
                      const char* name) {
    node = tree;
    thisInstance = instance;
    clazz = frameClass;
    methodName = name;
    thread = owner;
    declaredLocals = locals > 0 ? locals : 0;
    // Code and resume step belong to the previous call's tree; clearing codeKnown makes the frame
    // look its code up again.
    code = nullptr;
    codeKnown = false;
    resumeStep = nullptr;
    localVariables.prepare(declaredLocals);
}

void CallFrame::empty() {
    // Only plain values belong to the stack; a Variable there is a name or an
    // assignment target its block, locals or array still owns.
    values.clear();
    localVariables.clear();
    if (thread != nullptr) {
        thread->frameGone(this);
        // Keeps a second call, such as the destructor's after an explicit empty, from reporting
        // the frame again.
        thread = nullptr;
    }
}

int CallFrame::setLocal(int slot, Variable* local) {
    if (slot < 0 || slot >= localCapacity()) {
        return -1;
    }
    FrameLocals& l = localVariables;
    if (slot >= l.room) {
        l.growSlots(slot + 1);
    }
    // Fills the gap up to slot: with used 1 and slot 3, slots 1 to 3 become null and used becomes
    // 4.
    while (l.used <= slot) {
        l.slots[l.used++] = nullptr;
    }
    Variable* before = l.slots[slot];
    // Storing the variable that is already there must not end it.
    if (before != local) {
        l.end(before);
    }
    l.slots[slot] = local;
    return 0;
}

Variable* CallFrame::defineLocal(int slot, const char* type) {
    if (slot < 0 || slot >= localCapacity()) {
        return nullptr;
    }
    FrameLocals& l = localVariables;
    if (slot >= l.room) {
        l.growSlots(slot + 1);
    }
    while (l.used <= slot) {
        l.slots[l.used++] = nullptr;
    }
    // The old local is ended first because make may build the new one in the same own storage.
    l.end(l.slots[slot]);
    l.slots[slot] = nullptr;
    Variable* local = l.make(slot, type);
    l.slots[slot] = local;
    return local;
}

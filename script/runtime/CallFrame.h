#pragma once

#include "platform/T_VmList.h"
#include "platform/sys_blocks.h"
#include "script/runtime/ValueStack.h"
#include "script/runtime/Variable.h"

#include <new>

class ATree;
class Class;
struct CodeStep;
class TreeCode;
class Instance;
class Thread;

// The locals of a frame by slot: slots are filled by appending or set below
// the capacity; a slot never set is empty (null). The variables the
// interpreter makes (this, the parameters, declared locals) live in the
// frame's own storage and are rebuilt in place; a variable handed over from
// outside comes from the heap and is deleted with the frame.
class FrameLocals {
public:
    FrameLocals() = default;
    ~FrameLocals();
    FrameLocals(const FrameLocals&) = delete;
    FrameLocals& operator=(const FrameLocals&) = delete;

    // Slots filled so far (set or appended, empty ones between included);
    // every slot past them is empty.
    int count() const { return used; }
    Variable* at(int slot) const { return slot >= 0 && slot < used ? slots[slot] : nullptr; }

private:
    friend class CallFrame;

    // Room for room slots, emptied; the own variables are gone.
    void prepare(int room);
    // An own variable for slot (made in place), or a heap one when the slot
    // is beyond the own storage.
    Variable* make(int slot, const char* type) {
        if (slot < ownRoom) {
            return ::new (&own[slot]) Variable(type, nullptr);
        }
        return new Variable(type, nullptr);
    }
    bool isOwn(const Variable* variable) const {
        return variable >= own && variable < own + ownRoom;
    }
    // Ends the variable in slot (own: in place; else deleted).
    void end(Variable* variable) {
        if (variable == nullptr) {
            return;
        }
        if (isOwn(variable)) {
            // Nothing to free: the storage is made anew for the slot's next
            // variable. Locals are in no list.
            if (variable->isLinked()) {
                variable->unlink();
            }
        } else {
            delete variable;
        }
    }
    // Empties every slot.
    void clear() {
        if (used > 0) {
            clearSlots();
        }
    }
    void clearSlots() {
        while (used > 0) {
            --used;
            end(slots[used]);
            slots[used] = nullptr;
        }
    }
    void growSlots(int room);

    Variable** slots = nullptr;
    int used = 0;
    int room = 0;
    // Own variables by slot; a slot's entry is constructed only while in use.
    Variable* own = nullptr;
    int ownRoom = 0;
};

// One call on a thread's frame stack: the operands of its expressions, its
// locals, the code it runs and where it continues. The frame owns its locals
// and the plain values left on its stack; a Variable pushed there (a name or
// an assignment target) belongs to its block, locals or array and is left
// alone. Deleting a frame takes it off its thread's stack.
//
// The interpreter's frames come from the machine's spare frames and go back
// there when the call returns (JavaMachine::takeFrame, Thread::endFrame), so
// a call takes no block from the heap once the frames it needs exist.
class CallFrame : public T_VmListNode {
public:
    // A frame of clazz running tree for instance, with room for locals
    // variables. The base frame of a thread has no class, tree or instance.
    CallFrame(Thread* thread, Class* clazz, ATree* tree, Instance* instance, int locals,
              const char* methodName);
    ~CallFrame() override;

    static void* operator new(std::size_t bytes) { return sys_block_take(bytes); }
    static void operator delete(void* block, std::size_t bytes) { sys_block_give(block, bytes); }

    // Sets a spare frame up as the constructor does.
    void reuse(Thread* thread, Class* clazz, ATree* tree, Instance* instance, int locals,
               const char* methodName);
    // Drops the operands and the locals and takes the frame off its thread's
    // stack; the memory stays for the next use.
    void empty();

    // The operands, top at the end.
    ValueStack* valueStack() { return &values; }
    FrameLocals* locals() { return &localVariables; }
    // Appends a local the frame then owns.
    void addLocal(Variable* local) {
        FrameLocals& l = localVariables;
        if (l.used == l.room) {
            l.growSlots(l.used + 1);
        }
        l.slots[l.used++] = local;
    }
    // Appends a new local of type, made in the frame's own storage.
    Variable* appendLocal(const char* type) {
        Variable* local = localVariables.make(localVariables.used, type);
        addLocal(local);
        return local;
    }
    Variable* localAt(int slot) const { return localVariables.at(slot); }
    // Slots below the capacity (the method's locals count, or more when more
    // were appended) may be set; slots between are empty until then.
    int localCapacity() const {
        return declaredLocals > localVariables.used ? declaredLocals : localVariables.used;
    }
    // Stores local (which the frame then owns) in slot, ending the variable
    // there before. Result: 0, or -1 for a slot not below the capacity (local
    // stays the caller's).
    int setLocal(int slot, Variable* local);
    // Makes a new local of type in slot below the capacity, ending the one
    // there before; null (nothing changed) for a slot not below the capacity.
    Variable* defineLocal(int slot, const char* type);
    // Ends the local in slot and empties the slot.
    void dropLocal(int slot) {
        FrameLocals& l = localVariables;
        if (slot >= 0 && slot < l.used) {
            l.end(l.slots[slot]);
            l.slots[slot] = nullptr;
            return;
        }
        setLocal(slot, nullptr);
    }

    // The tree while the frame is new, later where it continues.
    ATree* node;
    Instance* thisInstance;
    Class* clazz;
    const char* methodName;
    Thread* thread;
    // The compiled code of the frame's tree, once looked up (codeKnown).
    TreeCode* code = nullptr;
    bool codeKnown = false;
    // The compiled call step the frame called from last: it goes on when the
    // callee returns to its node.
    const CodeStep* resumeStep = nullptr;

private:
    ValueStack values;
    FrameLocals localVariables;
    int declaredLocals;
};

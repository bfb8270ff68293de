#include "script/runtime/CallFrame.h"

#include "script/runtime/Thread.h"
#include "script/runtime/Variable.h"

CallFrame::CallFrame(Thread* owner, Class* frameClass, ATree* tree, Instance* instance, int locals,
                     const char* name)
    : node(tree), thisInstance(instance), clazz(frameClass), methodName(name), thread(owner),
      declaredLocals(locals > 0 ? locals : 0) {
    if (locals > 0) {
        localVariables.reserve(locals);
    }
}

CallFrame::~CallFrame() {
    while (localVariables.count() > 0) {
        delete static_cast<Variable*>(localVariables.pop());
    }
    if (thread != nullptr) {
        thread->frameGone(this);
    }
}

void CallFrame::addLocal(Variable* local) {
    localVariables.push(local);
}

Variable* CallFrame::localAt(int slot) const {
    return static_cast<Variable*>(localVariables.get(slot));
}

int CallFrame::localCapacity() const {
    return declaredLocals > localVariables.count() ? declaredLocals : localVariables.count();
}

int CallFrame::setLocal(int slot, Variable* local) {
    if (slot < 0 || slot >= localCapacity()) {
        return -1;
    }
    while (localVariables.count() <= slot) {
        localVariables.push(nullptr);
    }
    auto* before = static_cast<Variable*>(localVariables.get(slot));
    if (before != local) {
        delete before;
    }
    localVariables.set(slot, local);
    return 0;
}

#pragma once

#include "platform/T_Container.h"

class Instance;
class JavaMachine;
class NativeEntry;
class Thread;
class Value;

// What a native function receives for one call: the calling thread and the
// converted arguments, held from the last parameter to the first and then
// the receiver (a value typed with the class the call started from, null for
// a static method). Arguments of classes derived from "LNative;" arrive as
// "I" values holding the object's native pointer ("ptr"), null objects as 0.
// Built by the bridge on the calling side and gone when the call returns.
class CallInfo {
public:
    CallInfo(JavaMachine* owner, Thread* caller, NativeEntry* matched)
        : machine(owner), thread(caller), entry(matched) {}
    ~CallInfo();
    CallInfo(const CallInfo&) = delete;
    CallInfo& operator=(const CallInfo&) = delete;

    // Stores the receiver into *receiver (when receiver is not null), then
    // one payload per parameter of the entry's descriptor, first parameter
    // first, into the next out-pointer: "I" an std::int32_t, "F" a float,
    // "L...;" and "[" pointer-wide (an Instance*, or the std::uintptr_t native
    // pointer of a class derived from "LNative;"). Too few arguments is the
    // fatal error "CallInfo.parseParameters: not enought parameters passed to
    // native function", another type letter "CallInfo.parseParameters:
    // unknown type in signature". A null out-pointer skips its parameter.
    void parseParameters(Instance** receiver, ...);

    // Takes value over; appended after those before.
    void addArgument(Value* value) { arguments.push(value); }
    int argumentCount() const { return arguments.count(); }
    Value* argumentAt(int position) const { return static_cast<Value*>(arguments.get(position)); }

    JavaMachine* machine;
    Thread* thread;
    NativeEntry* entry;

private:
    T_Container arguments;
};

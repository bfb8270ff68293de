#pragma once

#include "platform/T_VmList.h"

#include <cstdint>

class CallInfo;
class JavaMachine;
class Signature;

// A native function: pointer-wide results (an int, a truth value, an
// Instance* for a reference or array result, anything for "V"), or a float
// for methods returning "F".
using NativeFunction = std::intptr_t (*)(CallInfo* info);
using NativeFloatFunction = float (*)(CallInfo* info);

// One registration of the machine's native list: the engine function that is
// the body of a script method declared native, under the class descriptor
// ("LString;"), the method name and the method descriptor. Matching compares
// the texts exactly and the descriptor by its pooled text, return type
// included. The entry holds the two names in the machine's string pool and
// owns its signature.
class NativeEntry : public T_VmListNode {
public:
    NativeEntry(JavaMachine* machine, const char* className, const char* methodName,
                const char* descriptor);
    ~NativeEntry() override;
    NativeEntry(const NativeEntry&) = delete;
    NativeEntry& operator=(const NativeEntry&) = delete;

    JavaMachine* machine;
    // One of the two is set.
    NativeFunction function = nullptr;
    NativeFloatFunction floatFunction = nullptr;
    const char* className;
    const char* methodName;
    Signature* signature;
};

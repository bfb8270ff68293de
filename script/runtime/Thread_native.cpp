// The native half of a call: matching the registration, converting and
// handing over the arguments, and pushing the result.
#include "script/runtime/CallInfo.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/NativeEntry.h"
#include "script/runtime/Signature.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Value.h"
#include "script/runtime/ValueOperators.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"
#include "script/runtime/vm_types.h"

#include <cstring>

namespace {

NativeEntry* find_native(JavaMachine* machine, const char* className, const char* methodName,
                         const Signature& signature) {
    for (T_ListNode* node = machine->nativeList()->first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<NativeEntry*>(node);
        if (entry->signature->sameText(signature) &&
            std::strcmp(entry->methodName, methodName) == 0 &&
            std::strcmp(entry->className, className) == 0) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

int Thread::callNative(const MethodRef& method, Class* lookup, Instance* instance) {
    Class* owner = method.owner;
    const char* methodName = owner->getPool()->getUtf8(method.entry->name);
    Signature* signature = owner->methodSignature(method.entry);
    NativeEntry* entry = method.entry->native;
    if (entry == nullptr) {
        entry = find_native(machine, owner->getName(), methodName, *signature);
        method.entry->native = entry;
    }
    if (entry == nullptr) {
        char location[256];
        machine->locationSuffix(location, static_cast<int>(sizeof(location)));
        vm_fatal("Thread::callmethod: native implementation missing for \"%s.%s\"%s",
                 lookup->getName(), methodName, location);
        return -1;
    }
    if (entry->function == nullptr && entry->floatFunction == nullptr) {
        vm_fatal("Code missing for native method \"%s\"", methodName);
        return -1;
    }
    CallInfo info(machine, this, entry);
    // Objects whose native pointers went into the arguments, kept until the
    // call has returned.
    CallInfo held(machine, this, entry);
    Class* nativeClass = machine->findKept("LNative;", &machine->keptNative);
    for (int p = signature->paramCount() - 1; p >= 0; --p) {
        Value* argument = popValue();
        const char* type = signature->paramType(p);
        if (argument->getType() != type) {
            auto* converted = new Variable(type, nullptr);
            operators->assign(converted, argument);
            delete argument;
            argument = converted;
        }
        if (type[0] == 'L' && nativeClass != nullptr && argument->getInstance() != nullptr) {
            Class* declared = machine->lookupClass(currentClass(), type);
            if (declared != nullptr && declared->isSubclassOf("LNative;") != nullptr) {
                Variable* pointer = argument->getInstance()->getVariable("ptr");
                auto* native = new Value(vm_types.intType);
                native->setPayload(pointer != nullptr ? pointer->getPayload() : 0);
                held.addArgument(argument);
                argument = native;
            }
        }
        info.addArgument(argument);
    }
    auto* receiver = new Value(lookup->getName());
    receiver->setInstance(instance);
    info.addArgument(receiver);
    const char* returnType = signature->returnType();
    auto* result = returnType != nullptr ? new Value(returnType) : nullptr;
    if (returnType == vm_types.floatType) {
        if (entry->floatFunction != nullptr) {
            result->setFloat(entry->floatFunction(&info));
        } else {
            result->setInt(static_cast<std::int32_t>(entry->function(&info)));
        }
    } else {
        std::intptr_t bits =
            entry->function != nullptr ? entry->function(&info) : static_cast<std::intptr_t>(0);
        if (entry->function == nullptr) {
            float value = entry->floatFunction(&info);
            std::int32_t raw;
            std::memcpy(&raw, &value, sizeof(raw));
            bits = raw;
        }
        if (result != nullptr) {
            if (returnType == vm_types.voidType) {
                bits = 0;
            }
            if (returnType[0] == 'L' || returnType[0] == '[') {
                result->setPayload(static_cast<std::uintptr_t>(bits));
            } else {
                result->setInt(static_cast<std::int32_t>(bits));
            }
        }
    }
    if (result != nullptr) {
        pushValue(result);
    }
    return 1;
}

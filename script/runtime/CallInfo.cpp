/*
 * Hands a native function the arguments of one call and frees them when the call is over.
 * parseParameters walks the container from its last element, the receiver, down to position 0
 * while it reads the descriptor's parameter letters from left to right. One variable argument is
 * consumed per parameter in the same step, so container, descriptor and out-pointers must all
 * describe the same call.
 */
#include "script/runtime/CallInfo.h"

#include "script/runtime/NativeEntry.h"
#include "script/runtime/Signature.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_fatal.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

CallInfo::~CallInfo() {
    while (arguments.count() > 0) {
        delete static_cast<Value*>(arguments.pop());
    }
}

void CallInfo::parseParameters(Instance** receiver, ...) {
    const char kTooFew[] =
        "CallInfo.parseParameters: not enought parameters passed to native function";
    int at = arguments.count() - 1;
    if (at < 0) {
        vm_fatal("%s", kTooFew);
        return;
    }
    if (receiver != nullptr) {
        *receiver = argumentAt(at)->getInstance();
    }
    const char* text = entry->signature->getDescriptor();
    const char* type = text != nullptr ? std::strchr(text, '(') : nullptr;
    if (type == nullptr) {
        return;
    }
    ++type;
    va_list outs;
    va_start(outs, receiver);
    while (*type != ')' && *type != 0) {
        --at;
        if (at < 0) {
            vm_fatal("%s", kTooFew);
            break;
        }
        Value* argument = argumentAt(at);
        // Taken even when it is null, so that later parameters still meet their own out-pointers.
        void* out = va_arg(outs, void*);
        char letter = *type;
        if (letter == 'I') {
            if (out != nullptr) {
                *static_cast<std::int32_t*>(out) = argument->getInt();
            }
            ++type;
        } else if (letter == 'F') {
            if (out != nullptr) {
                *static_cast<float*>(out) = argument->getFloat();
            }
            ++type;
        } else if (letter == 'L' || letter == '[') {
            // An array counts as one parameter: "[I" takes two characters, "[LFoo;" runs past the
            // ';'. A class name without ';' moves type to the end of the text, which ends the
            // loop.
            if (letter == '[') {
                ++type;
            }
            if (*type == 'L') {
                const char* end = std::strchr(type, ';');
                type = end != nullptr ? end + 1 : type + std::strlen(type);
            } else if (*type != 0 && *type != ')') {
                ++type;
            }
            if (out != nullptr) {
                std::uintptr_t payload = argument->getPayload();
                std::memcpy(out, &payload, sizeof(payload));
            }
        } else {
            vm_fatal("CallInfo.parseParameters: unknown type in signature");
            break;
        }
    }
    va_end(outs);
}

/*
 * Connects script method signatures to C++ functions that print to the machine's script log, read
 * the clock or drop a finalized string from the pool. Each function pulls its arguments out of the
 * CallInfo with parseParameters and reaches the log and pool through the machine found there, so
 * the functions keep no state of their own.
 */
#include "tools/vmrun/vmrun_natives.h"

#include "platform/sys_clock.h"
#include "platform/sys_token.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/StringPool.h"

#include <cstdint>
#include <cstring>

namespace {

// A String parameter arrives as its native pointer: the token of its text.
const char* text_of(std::uintptr_t token) {
    // A token that yields no text becomes an empty string, so printf is never given a null for %s.
    const char* text = static_cast<const char*>(sys_token_get(static_cast<int>(token), TOKEN_TEXT));
    return text != nullptr ? text : "";
}

std::intptr_t native_log(CallInfo* info) {
    std::uintptr_t token = 0;
    info->parseParameters(nullptr, &token);
    info->machine->scriptLog().printf("%s\n", text_of(token));
    return 0;
}

std::intptr_t native_string_finalize(CallInfo* info) {
    Instance* string = nullptr;
    // The first argument of parseParameters receives the instance the method was called on; the
    // printing natives pass null there because they use none.
    info->parseParameters(&string);
    if (const char* text = info->machine->stringText(string)) {
        // The pool's link to the instance is cleared while text is still held, since text is the
        // key for it. The reference is given up last.
        info->machine->strings()->setString(text, nullptr);
        info->machine->strings()->release(text);
    }
    return 0;
}

std::intptr_t native_print_int(CallInfo* info) {
    int value = 0;
    info->parseParameters(nullptr, &value);
    info->machine->scriptLog().printf("%d\n", value);
    return 0;
}

std::intptr_t native_print_bits(CallInfo* info) {
    float value = 0.0f;
    info->parseParameters(nullptr, &value);
    std::uint32_t bits = 0;
    // Copies the bits without converting the number: 1.0f prints as 0x3f800000.
    std::memcpy(&bits, &value, sizeof(bits));
    info->machine->scriptLog().printf("0x%08x\n", static_cast<unsigned>(bits));
    return 0;
}

std::intptr_t native_millis(CallInfo*) {
    // Keeps the low 32 bits as a signed number, so 2147483648 ms comes out as -2147483648.
    // Differences of two readings should allow for that wrap.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(sys_time_ms()));
}

} // namespace

void vmrun_register_natives(JavaMachine* machine) {
    // native_log serves both this method and Out's text print, as both take one String. The two
    // print methods differ only in their signature, which therefore has to match the script
    // declaration exactly.
    machine->addNative("LSystem;", "log", "(LString;)V", native_log);
    machine->addNative("LString;", "finalize", "()V", native_string_finalize);
    machine->addNative("LOut;", "print", "(LString;)V", native_log);
    machine->addNative("LOut;", "print", "(I)V", native_print_int);
    machine->addNative("LOut;", "printBits", "(F)V", native_print_bits);
    machine->addNative("LOut;", "millis", "()I", native_millis);
}

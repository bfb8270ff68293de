/*
 * Gives script programs a way to print text, integers and raw float bits, and to read the clock.
 * Every printing function parses its one argument from the CallInfo and writes a line to the log
 * of the calling machine, so output of several machines stays apart at this level.
 */
#include "tools/vmrun/vmrun_out.h"

#include "platform/sys_clock.h"
#include "platform/sys_token.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"

#include <cstdint>
#include <cstring>

namespace {

// A String parameter arrives as its native pointer: the token of its text.
std::intptr_t out_print_text(CallInfo* info) {
    std::uintptr_t token = 0;
    info->parseParameters(nullptr, &token);
    const char* text = static_cast<const char*>(sys_token_get(static_cast<int>(token), TOKEN_TEXT));
    // A token without text prints as an empty line.
    info->machine->scriptLog().printf("%s\n", text != nullptr ? text : "");
    return 0;
}

std::intptr_t out_print_int(CallInfo* info) {
    int value = 0;
    info->parseParameters(nullptr, &value);
    info->machine->scriptLog().printf("%d\n", value);
    return 0;
}

std::intptr_t out_print_bits(CallInfo* info) {
    float value = 0.0f;
    info->parseParameters(nullptr, &value);
    std::uint32_t bits = 0;
    // The bit pattern shows differences that decimal output could round away: -0.0f prints as
    // 0x80000000 and 0.0f as 0x00000000.
    std::memcpy(&bits, &value, sizeof(bits));
    info->machine->scriptLog().printf("0x%08x\n", static_cast<unsigned>(bits));
    return 0;
}

std::intptr_t out_millis(CallInfo*) {
    // Only the low 32 bits survive, read as signed, so the answer can be negative.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(sys_time_ms()));
}

} // namespace

void vmrun_register_out_natives(JavaMachine* machine) {
    // The two print entries share a name and are told apart by their parameter signature alone.
    machine->addNative("LOut;", "print", "(LString;)V", out_print_text);
    machine->addNative("LOut;", "print", "(I)V", out_print_int);
    machine->addNative("LOut;", "printBits", "(F)V", out_print_bits);
    machine->addNative("LOut;", "millis", "()I", out_millis);
}

// The natives of the script class Integer: texts of ints, all static.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/sys_text.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"

#include <cstdint>

namespace {

// Room for both forms: the longest decimal, -2147483648, takes 12 bytes with its terminator, and
// the hex form takes 11.
constexpr int kTextSize = 32;

// The natives here are static, so null stands in the receiver's place and the int is the first
// argument read.
std::int32_t argument_of(CallInfo* info) {
    std::int32_t value = 0;
    info->parseParameters(nullptr, &value);
    return value;
}

std::intptr_t string_result(CallInfo* info, const char* text) {
    return bind_result(bind_new_string(info, text));
}

std::intptr_t integer_to_string(CallInfo* info) {
    char text[kTextSize];
    sys_snprintf(text, kTextSize, "%d", argument_of(info));
    return string_result(info, text);
}

// "0x" and eight hex digits: -1 is "0xffffffff".
std::intptr_t integer_to_hex_string(CallInfo* info) {
    char text[kTextSize];
    // %x needs an unsigned argument; the cast keeps the bit pattern, so 26 prints as "0x0000001a"
    // and negative values as their two's complement.
    sys_snprintf(text, kTextSize, "0x%08x", static_cast<unsigned>(argument_of(info)));
    return string_result(info, text);
}

} // namespace

void bind_integer_natives(JavaMachine* machine) {
    machine->addNative("LInteger;", "toString", "(I)LString;", integer_to_string);
    machine->addNative("LInteger;", "toHexString", "(I)LString;", integer_to_hex_string);
}

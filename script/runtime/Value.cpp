/*
 * Constructs values and passes floats through the payload as raw bits, without numeric conversion.
 */
#include "script/runtime/Value.h"

#include "script/runtime/JavaMachine.h"

#include <bit>

Value::Value(JavaMachine* machine, const char* descriptor)
    : valueType(machine->internName(nullptr, descriptor)) {}

Value::Value(const Value& other)
    : T_VmListNode(), valueType(other.valueType), payload(other.payload) {}

int Value::kind() const {
    return 1;
}

float Value::getFloat() const {
    return std::bit_cast<float>(lowBits());
}

void Value::setFloat(float value) {
    // 1.0f is stored as 0x3F800000; a wider payload's upper bits become 0.
    payload = std::bit_cast<std::uint32_t>(value);
}

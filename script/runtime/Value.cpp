#include "script/runtime/Value.h"

#include "script/runtime/vm_types.h"

#include <bit>

Value::Value(ConstantPool* names, const char* descriptor)
    : valueType(vm_intern_name(names, nullptr, descriptor)) {}

Value::Value(const Value& other)
    : T_VmListNode(), valueType(other.valueType), payload(other.payload) {}

int Value::kind() const {
    return 1;
}

float Value::getFloat() const {
    return std::bit_cast<float>(lowBits());
}

void Value::setFloat(float value) {
    payload = std::bit_cast<std::uint32_t>(value);
}

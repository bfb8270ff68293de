// System.arraycopy: elements of one script array into another.
#include "bindings/bind_conventions.h"
#include "bindings/bind_system.h"
#include "platform/sys_token.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fields.h"

#include <cstdint>
#include <vector>

namespace {

// Whether the object is an array whose elements exist: an object that only
// has an int "length" has none, and null (already reported for its missing
// "length") none either.
bool has_elements(Instance* object) {
    Class* clazz = object != nullptr ? object->getClass() : nullptr;
    if (clazz == nullptr || !clazz->isArray()) {
        return false;
    }
    Variable* pointer = object->getVariable("ptr");
    return pointer != nullptr && sys_token_get(pointer->getInt(), TOKEN_OTHER) != nullptr;
}

// Whether the elements are references (objects or arrays) rather than
// numbers.
bool holds_references(Instance* array) {
    const char element = array->getClassName()[1];
    return element == 'L' || element == '[';
}

} // namespace

// arraycopy(source, from, target, to, count): count element payloads, through
// a buffer when both are one array, so overlapping ranges copy as if the
// source were read first. Ints and floats copy as their bits; references
// copy only into reference arrays and numbers only into number arrays: a
// number in a reference element would be an address the collector and field
// access follow.
std::intptr_t system_arraycopy(CallInfo* info) {
    Instance* source = nullptr;
    std::int32_t from = 0;
    Instance* target = nullptr;
    std::int32_t to = 0;
    std::int32_t count = 0;
    info->parseParameters(nullptr, &source, &from, &target, &to, &count);
    const std::int64_t sourceLength = vm_get_int_field(source, "length");
    const std::int64_t targetLength = vm_get_int_field(target, "length");
    if (from < 0 || to < 0 || count < 0 || from + static_cast<std::int64_t>(count) > sourceLength ||
        to + static_cast<std::int64_t>(count) > targetLength) {
        bind_fatal("System.arraycopy: copy out of bounds");
        return 0;
    }
    if (!has_elements(source) || !has_elements(target)) {
        bind_fatal("System.arraycopy: empty array");
        return 0;
    }
    if (holds_references(source) != holds_references(target)) {
        bind_fatal("System.arraycopy: incompatible arrays");
        return 0;
    }
    if (source == target) {
        std::vector<std::uintptr_t> payloads(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            payloads[static_cast<std::size_t>(i)] = source->getArrayElement(from + i)->getPayload();
        }
        for (std::int32_t i = 0; i < count; ++i) {
            target->getArrayElement(to + i)->setPayload(payloads[static_cast<std::size_t>(i)]);
        }
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        target->getArrayElement(to + i)->setPayload(
            source->getArrayElement(from + i)->getPayload());
    }
    return 0;
}

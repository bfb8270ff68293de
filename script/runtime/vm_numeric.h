#pragma once

#include "script/compiler/ATreeKinds.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_types.h"

#include <cmath>
#include <cstdint>

// The arithmetic of the script operators on numbers: ints wrap in 32 bits;
// an int divided by -1 is its negation and leaves remainder 0 (the lowest
// int stays itself); floats are equal when either is not a number. The
// ValueOperators and the interpreter's direct paths both compute with these.

inline std::int32_t vm_int_of(std::uint32_t bits) {
    return static_cast<std::int32_t>(bits);
}
inline std::int32_t vm_int_add(std::int32_t a, std::int32_t b) {
    return vm_int_of(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t vm_int_negate(std::int32_t a) {
    return vm_int_of(0u - static_cast<std::uint32_t>(a));
}
inline std::int32_t vm_int_multiply(std::int32_t a, std::int32_t b) {
    return vm_int_of(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// divisor is not 0.
inline std::int32_t vm_int_divide(std::int32_t a, std::int32_t divisor) {
    return divisor == -1 ? vm_int_negate(a) : a / divisor;
}
// divisor is not 0.
inline std::int32_t vm_int_remainder(std::int32_t a, std::int32_t divisor) {
    return divisor == -1 ? 0 : a % divisor;
}
inline std::int32_t vm_int_shift_right(std::int32_t value, std::int32_t count) {
    return value >> (static_cast<std::uint32_t>(count) & 31);
}
inline std::int32_t vm_int_shift_left(std::int32_t value, std::int32_t count) {
    return vm_int_of(static_cast<std::uint32_t>(value) << (static_cast<std::uint32_t>(count) & 31));
}
inline std::int32_t vm_int_shift_right_unsigned(std::int32_t value, std::int32_t count) {
    return vm_int_of(static_cast<std::uint32_t>(value) >> (static_cast<std::uint32_t>(count) & 31));
}
inline int vm_float_equal(float a, float b) {
    return a == b || std::isnan(a) || std::isnan(b) ? 1 : 0;
}

// The comparisons from "equal" and "greater" as the operators define them:
// >= is 1 when == holds, else >; < is 0 when == holds, else not >.
inline int vm_compare(int code, int equal, int greater) {
    switch (code) {
    case JT_OP_EQUAL:
        return equal;
    case JT_OP_NOT_EQUAL:
        return 1 - equal;
    case JT_OP_GREATER:
        return greater;
    case JT_OP_GREATER_EQUAL:
        return equal == 1 ? 1 : greater;
    case JT_OP_LESS:
        return equal == 1 ? 0 : 1 - greater;
    default: // JT_OP_LESS_EQUAL
        return 1 - greater;
    }
}

// A binary operator (JT_OP code 1 to 19) on two operands that are ints or
// floats of the interned types: the result goes into left as the operator
// would leave it (an int result of a comparison; a float when either operand
// is one). False, with nothing changed, for other operand types and for the
// cases with a fatal error (division by zero, a float where an int is
// needed): those take the ValueOperators' path.
inline bool vm_numeric_binary(int code, Value* left, Value* right) {
    const char* intType = vm_types.intType;
    const char* floatType = vm_types.floatType;
    const char* leftType = left->getType();
    const char* rightType = right->getType();
    if (leftType == intType && rightType == intType) {
        std::int32_t a = left->getInt();
        std::int32_t b = right->getInt();
        std::int32_t result = 0;
        switch (code) {
        case JT_OP_OR:
            result = a != 0 || b != 0 ? 1 : 0;
            break;
        case JT_OP_AND:
            result = a != 0 && b != 0 ? 1 : 0;
            break;
        case JT_OP_BIT_OR:
            result = a | b;
            break;
        case JT_OP_BIT_XOR:
            result = a ^ b;
            break;
        case JT_OP_BIT_AND:
            result = a & b;
            break;
        case JT_OP_NOT_EQUAL:
        case JT_OP_EQUAL:
        case JT_OP_GREATER_EQUAL:
        case JT_OP_LESS_EQUAL:
        case JT_OP_GREATER:
        case JT_OP_LESS:
            result = vm_compare(code, a == b ? 1 : 0, a > b ? 1 : 0);
            break;
        case JT_OP_SHIFT_RIGHT_UNSIGNED:
            result = vm_int_shift_right_unsigned(a, b);
            break;
        case JT_OP_SHIFT_RIGHT:
            result = vm_int_shift_right(a, b);
            break;
        case JT_OP_SHIFT_LEFT:
            result = vm_int_shift_left(a, b);
            break;
        case JT_OP_SUBTRACT:
            result = vm_int_add(a, vm_int_negate(b));
            break;
        case JT_OP_ADD:
            result = vm_int_add(a, b);
            break;
        case JT_OP_REMAINDER:
            if (b == 0) {
                return false;
            }
            result = vm_int_remainder(a, b);
            break;
        case JT_OP_DIVIDE:
            if (b == 0) {
                return false;
            }
            result = vm_int_divide(a, b);
            break;
        case JT_OP_MULTIPLY:
            result = vm_int_multiply(a, b);
            break;
        default:
            return false;
        }
        left->setInt(result);
        return true;
    }
    if ((leftType != intType && leftType != floatType) ||
        (rightType != intType && rightType != floatType)) {
        return false;
    }
    // Numeric promotion: an int beside a float becomes a float.
    float a = leftType == intType ? static_cast<float>(left->getInt()) : left->getFloat();
    float b = rightType == intType ? static_cast<float>(right->getInt()) : right->getFloat();
    switch (code) {
    case JT_OP_NOT_EQUAL:
    case JT_OP_EQUAL:
    case JT_OP_GREATER_EQUAL:
    case JT_OP_LESS_EQUAL:
    case JT_OP_GREATER:
    case JT_OP_LESS:
        left->setType(intType);
        left->setInt(vm_compare(code, vm_float_equal(a, b), a > b ? 1 : 0));
        return true;
    case JT_OP_SUBTRACT:
        // Subtraction adds the negated right operand.
        b = -b;
        left->setFloat(a + b);
        break;
    case JT_OP_ADD:
        left->setFloat(a + b);
        break;
    case JT_OP_DIVIDE:
        left->setFloat(a / b);
        break;
    case JT_OP_MULTIPLY:
        left->setFloat(a * b);
        break;
    default:
        return false;
    }
    left->setType(floatType);
    return true;
}

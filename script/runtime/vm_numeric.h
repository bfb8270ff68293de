#pragma once

#include "script/compiler/ATreeKinds.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_types.h"

#include <bit>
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

// Float to int as the 64-bit truncating conversion of x86-64 gives it: not a
// number and values outside the 64-bit range give 0, others their low 32
// bits.
inline std::int32_t vm_float_to_int(float value) {
    if (std::isnan(value) || value >= 9223372036854775808.0f || value < -9223372036854775808.0f) {
        return 0;
    }
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))));
}

// A value while an operator works on it: its interned type and its payload
// as a Value holds them.
struct VmOperand {
    const char* type;
    std::uintptr_t bits;

    std::int32_t asInt() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    }
    float asFloat() const { return std::bit_cast<float>(static_cast<std::uint32_t>(bits)); }
    void setInt(std::int32_t value) { bits = static_cast<std::uint32_t>(value); }
    void setFloat(float value) { bits = std::bit_cast<std::uint32_t>(value); }
};

inline bool vm_is_reference_type(const char* type) {
    return type != nullptr && (type[0] == 'L' || type[0] == '[');
}

// A binary operator (JT_OP code 1 to 19) on two operands that are ints or
// floats of the interned types, or == and != on two references: the result
// goes into left as the operator would leave it (an int for a comparison; a
// float when either operand is one). False, with nothing changed, for other
// operand types and for the cases with a fatal error (division by zero, a
// float where an int is needed): those take the ValueOperators' path.
#define VM_NUMERIC_INLINE inline __attribute__((always_inline))

VM_NUMERIC_INLINE bool vm_numeric_binary(int code, VmOperand* left, const VmOperand& right) {
    const char* intType = vm_types.intType;
    const char* floatType = vm_types.floatType;
    const char* leftType = left->type;
    const char* rightType = right.type;
    if (leftType == intType && rightType == intType) {
        std::int32_t a = left->asInt();
        std::int32_t b = right.asInt();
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
        // References compare by identity; an object on the left needs one on
        // the right (an array there is a promotion error).
        bool comparable = vm_is_reference_type(leftType) && vm_is_reference_type(rightType) &&
                          (leftType[0] == '[' || rightType[0] == 'L');
        if (comparable && (code == JT_OP_EQUAL || code == JT_OP_NOT_EQUAL)) {
            int equal = left->bits == right.bits ? 1 : 0;
            left->type = intType;
            left->setInt(code == JT_OP_EQUAL ? equal : 1 - equal);
            return true;
        }
        return false;
    }
    // Numeric promotion: an int beside a float becomes a float.
    float a = leftType == intType ? static_cast<float>(left->asInt()) : left->asFloat();
    float b = rightType == intType ? static_cast<float>(right.asInt()) : right.asFloat();
    switch (code) {
    case JT_OP_NOT_EQUAL:
    case JT_OP_EQUAL:
    case JT_OP_GREATER_EQUAL:
    case JT_OP_LESS_EQUAL:
    case JT_OP_GREATER:
    case JT_OP_LESS:
        left->type = intType;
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
    left->type = floatType;
    return true;
}

// vm_numeric_binary for one operator, to call through a pointer.
using VmBinaryKernel = bool (*)(VmOperand* left, const VmOperand& right);
template <int Code>
bool vm_binary_kernel_for(VmOperand* left, const VmOperand& right) {
    return vm_numeric_binary(Code, left, right);
}
inline VmBinaryKernel vm_binary_kernel(int code) {
    static const VmBinaryKernel kKernels[] = {
        nullptr,
        vm_binary_kernel_for<JT_OP_OR>,
        vm_binary_kernel_for<JT_OP_AND>,
        vm_binary_kernel_for<JT_OP_BIT_OR>,
        vm_binary_kernel_for<JT_OP_BIT_XOR>,
        vm_binary_kernel_for<JT_OP_BIT_AND>,
        vm_binary_kernel_for<JT_OP_NOT_EQUAL>,
        vm_binary_kernel_for<JT_OP_EQUAL>,
        vm_binary_kernel_for<JT_OP_GREATER_EQUAL>,
        vm_binary_kernel_for<JT_OP_LESS_EQUAL>,
        vm_binary_kernel_for<JT_OP_GREATER>,
        vm_binary_kernel_for<JT_OP_LESS>,
        vm_binary_kernel_for<JT_OP_SHIFT_RIGHT_UNSIGNED>,
        vm_binary_kernel_for<JT_OP_SHIFT_RIGHT>,
        vm_binary_kernel_for<JT_OP_SHIFT_LEFT>,
        vm_binary_kernel_for<JT_OP_SUBTRACT>,
        vm_binary_kernel_for<JT_OP_ADD>,
        vm_binary_kernel_for<JT_OP_REMAINDER>,
        vm_binary_kernel_for<JT_OP_DIVIDE>,
        vm_binary_kernel_for<JT_OP_MULTIPLY>,
    };
    return code >= JT_OP_OR && code <= JT_OP_MULTIPLY ? kKernels[code] : nullptr;
}

// The same on values: left is changed in place.
inline bool vm_numeric_binary(int code, Value* left, const Value* right) {
    VmOperand result{left->getType(), left->getPayload()};
    if (!vm_numeric_binary(code, &result, VmOperand{right->getType(), right->getPayload()})) {
        return false;
    }
    left->setType(result.type);
    left->setPayload(result.bits);
    return true;
}

// The unary operators (JT_OP code 20 ~, 21 !, 22 -) on an int, a float or
// (for !) a reference, as ValueOperators: false, nothing changed, otherwise.
inline bool vm_numeric_unary(int code, VmOperand* value) {
    const char* intType = vm_types.intType;
    const char* floatType = vm_types.floatType;
    switch (code) {
    case JT_OP_COMPLEMENT:
        if (value->type != intType) {
            return false;
        }
        value->setInt(~value->asInt());
        return true;
    case JT_OP_NOT: {
        int truth = 0;
        if (value->type == intType) {
            truth = value->asInt() != 0 ? 1 : 0;
        } else if (value->type == floatType) {
            truth = vm_float_to_int(value->asFloat()) != 0 ? 1 : 0;
        } else if (vm_is_reference_type(value->type)) {
            truth = value->bits != 0 ? 1 : 0;
        } else {
            return false;
        }
        value->type = intType;
        value->setInt(truth == 0 ? 1 : 0);
        return true;
    }
    case JT_OP_NEGATE:
        if (value->type == intType) {
            value->setInt(vm_int_negate(value->asInt()));
            return true;
        }
        if (value->type == floatType) {
            value->setFloat(-value->asFloat());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The truth of a tested value as the boolean conversion makes it: a
// reference is true when not null, a number when its int is not 0 (floats
// truncate). -1 for other types (the conversion's fatal error).
inline int vm_truth(const VmOperand& value) {
    if (value.type == vm_types.intType) {
        return value.asInt() != 0 ? 1 : 0;
    }
    if (value.type == vm_types.floatType) {
        return vm_float_to_int(value.asFloat()) != 0 ? 1 : 0;
    }
    if (vm_is_reference_type(value.type)) {
        return value.bits != 0 ? 1 : 0;
    }
    return -1;
}

// An assignment of kind (VM_ASSIGN and the compound kinds of
// ValueOperators::assignOp) of value to a variable holding an int or a
// float, or a plain assignment between references: the variable's new
// payload into *result. The value is converted to the variable's type first
// (floats truncate), so the operator works in the variable's type. False for
// every other case (text conversion and concatenation, division by zero, a
// float where an int is needed, the shift kinds): those take the
// ValueOperators' path.
VM_NUMERIC_INLINE bool vm_numeric_assign(int kind, const char* variableType,
                                         const VmOperand& current, const VmOperand& value,
                                         std::uintptr_t* result) {
    const char* intType = vm_types.intType;
    const char* floatType = vm_types.floatType;
    if (kind == 0) {
        if (value.type == variableType && (variableType == intType || variableType == floatType ||
                                           vm_is_reference_type(variableType))) {
            *result = value.bits;
        } else if (variableType == floatType && value.type == intType) {
            VmOperand converted{floatType, 0};
            converted.setFloat(static_cast<float>(value.asInt()));
            *result = converted.bits;
        } else if (variableType == intType && value.type == floatType) {
            VmOperand converted{intType, 0};
            converted.setInt(vm_float_to_int(value.asFloat()));
            *result = converted.bits;
        } else if (vm_is_reference_type(variableType) && vm_is_reference_type(value.type)) {
            *result = value.bits;
        } else {
            return false;
        }
        return true;
    }
    VmOperand out = current;
    if (variableType == intType) {
        std::int32_t b = 0;
        if (value.type == intType) {
            b = value.asInt();
        } else if (value.type == floatType) {
            b = vm_float_to_int(value.asFloat());
        } else {
            return false;
        }
        std::int32_t a = current.asInt();
        switch (kind) {
        case 1:
            out.setInt(vm_int_multiply(a, b));
            break;
        case 2:
            if (b == 0) {
                return false;
            }
            out.setInt(vm_int_divide(a, b));
            break;
        case 3:
            if (b == 0) {
                return false;
            }
            out.setInt(vm_int_remainder(a, b));
            break;
        case 4:
            out.setInt(vm_int_add(a, b));
            break;
        case 5:
            out.setInt(vm_int_add(a, vm_int_negate(b)));
            break;
        case 9:
            out.setInt(a & b);
            break;
        case 10:
            out.setInt(a ^ b);
            break;
        case 11:
            out.setInt(a | b);
            break;
        default:
            return false;
        }
    } else if (variableType == floatType) {
        float b = 0.0f;
        if (value.type == floatType) {
            b = value.asFloat();
        } else if (value.type == intType) {
            b = static_cast<float>(value.asInt());
        } else {
            return false;
        }
        float a = current.asFloat();
        switch (kind) {
        case 1:
            out.setFloat(a * b);
            break;
        case 2:
            out.setFloat(a / b);
            break;
        case 4:
            out.setFloat(a + b);
            break;
        case 5:
            // Subtraction adds the negated value.
            b = -b;
            out.setFloat(a + b);
            break;
        default:
            return false;
        }
    } else {
        return false;
    }
    *result = out.bits;
    return true;
}

// ++ and -- on an int or a float: the new payload into *result; false for
// other types.
VM_NUMERIC_INLINE bool vm_numeric_step(bool up, const VmOperand& current, std::uintptr_t* result) {
    VmOperand out = current;
    if (current.type == vm_types.intType) {
        out.setInt(vm_int_add(current.asInt(), up ? 1 : -1));
    } else if (current.type == vm_types.floatType) {
        out.setFloat(up ? current.asFloat() + 1.0f : current.asFloat() - 1.0f);
    } else {
        return false;
    }
    *result = out.bits;
    return true;
}

// vm_numeric_assign for one kind, to call through a pointer.
using VmAssignKernel = bool (*)(const char* variableType, const VmOperand& current,
                                const VmOperand& value, std::uintptr_t* result);
template <int Kind>
bool vm_assign_kernel_for(const char* variableType, const VmOperand& current,
                          const VmOperand& value, std::uintptr_t* result) {
    return vm_numeric_assign(Kind, variableType, current, value, result);
}
// Null for a kind without arithmetic (the shift kinds and unknown ones).
inline VmAssignKernel vm_assign_kernel(int kind) {
    static const VmAssignKernel kKernels[] = {
        vm_assign_kernel_for<0>,
        vm_assign_kernel_for<1>,
        vm_assign_kernel_for<2>,
        vm_assign_kernel_for<3>,
        vm_assign_kernel_for<4>,
        vm_assign_kernel_for<5>,
        nullptr,
        nullptr,
        nullptr,
        vm_assign_kernel_for<9>,
        vm_assign_kernel_for<10>,
        vm_assign_kernel_for<11>,
    };
    return kind >= 0 && kind <= 11 ? kKernels[kind] : nullptr;
}

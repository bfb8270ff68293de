/*
 * Carries out the script's arithmetic, bitwise, logical, comparison and assignment operators on
 * typed values. The binary arithmetic, bit and logical operators have the machine promote their
 * operands, and only then test the first letter of each type, because promotion may change it. The
 * result overwrites an operand, so callers must not expect that one to survive. Some operators
 * lean on others: subtraction is negation plus addition, addition passes references on to
 * concatenation, and the six comparisons share one routine. Each vm_fatal call is followed by a
 * way out that stores no result.
 */
#include "script/runtime/ValueOperators.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Value.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"
#include "script/runtime/vm_numeric.h"
#include "script/runtime/vm_types.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A value without a type gives 0, which matches none of the letters tested here, so it ends in an
// operator's fatal branch instead of being read through a null pointer.
char first_of(const Value* value) {
    return value->getType() != nullptr ? value->getType()[0] : 0;
}

bool is_int(const Value* value) {
    return first_of(value) == 'I';
}

bool is_float(const Value* value) {
    return first_of(value) == 'F';
}

bool is_reference(const Value* value) {
    return first_of(value) == 'L' || first_of(value) == '[';
}

// Both operands must match: a pair still mixed after promotion, one 'I' and one 'F', passes
// neither this test nor both_float and is treated as unsupported.
bool both_int(const Value* a, const Value* b) {
    return is_int(a) && is_int(b);
}

bool both_float(const Value* a, const Value* b) {
    return is_float(a) && is_float(b);
}

// Bit work and stepping go through unsigned numbers, where wrapping is defined; the same step on a
// signed int could overflow, which C++ leaves undefined.
std::uint32_t bits(const Value* value) {
    return static_cast<std::uint32_t>(value->getInt());
}

void set_bits(Value* value, std::uint32_t result) {
    value->setInt(static_cast<std::int32_t>(result));
}

// The type must not be null. The callers keep to this because add lets only pairs that passed
// is_reference get this far, and that test needs a first letter.
bool is_string_type(const Value* value) {
    return sys_strcmp_case(value->getType(), "LString;", false) == 0;
}

} // namespace

void ValueOperators::assign(Variable* variable, Value* value) {
    // Conversion comes first because it may change value, and the payload copied below has to be
    // the converted one.
    machine->assignmentConversion(variable, value);
    if (variable == nullptr || value == nullptr) {
        return;
    }
    // The variable's own type decides, not the value's. An untyped variable gives 0 here and is
    // refused.
    char type = first_of(variable);
    if (type != 'I' && type != 'F' && type != 'L' && type != '[') {
        vm_fatal("unsupported type (assign)");
        return;
    }
    // The payload is copied as it is, so one line serves ints, floats and references alike.
    variable->setPayload(value->getPayload());
}

void ValueOperators::assignOp(Variable* variable, Value* value, int kind) {
    if (kind == VM_ASSIGN) {
        assign(variable, value);
        return;
    }
    // The kind is checked before promotion, so an unsupported one leaves both operands as they
    // were. The shift kinds 6 to 8 are not in the list and end in the default branch.
    switch (kind) {
    case VM_ASSIGN_MUL:
    case VM_ASSIGN_DIV:
    case VM_ASSIGN_MOD:
    case VM_ASSIGN_ADD:
    case VM_ASSIGN_SUB:
    case VM_ASSIGN_AND:
    case VM_ASSIGN_XOR:
    case VM_ASSIGN_OR:
        break;
    default:
        vm_fatal("unsupported assignmenttype");
        return;
    }
    // The variable itself is the left operand from here on, so the operator writes its result
    // straight into it and no assign follows.
    machine->numericPromotion(variable, value);
    switch (kind) {
    case VM_ASSIGN_MUL:
        multiply(variable, value);
        break;
    case VM_ASSIGN_DIV:
        divide(variable, value);
        break;
    case VM_ASSIGN_MOD:
        modulo(variable, value);
        break;
    case VM_ASSIGN_ADD:
        add(variable, value);
        break;
    case VM_ASSIGN_SUB:
        subtract(variable, value);
        break;
    case VM_ASSIGN_AND:
        bitAnd(variable, value);
        break;
    case VM_ASSIGN_XOR:
        bitXor(variable, value);
        break;
    // Only VM_ASSIGN_OR can get here, since the first switch has turned away every other kind
    // without a case of its own.
    default:
        bitOr(variable, value);
        break;
    }
}

// Joins two references into one String and stores it in left. A null operand adds no text: "ab"
// joined with a null reference gives "ab", not "abnull".
void ValueOperators::concatenate(Value* left, Value* right) {
    const char* texts[2] = {nullptr, nullptr};
    Value* operands[2] = {left, right};
    for (int i = 0; i < 2; ++i) {
        Value* operand = operands[i];
        // The null test precedes the type test, so a null reference of any class is passed over,
        // while a non-null one must be a String.
        if (operand->getInstance() == nullptr) {
            continue;
        }
        // Only a String carries text in its native pointer: any other object
        // converted for the concatenation kept its own type.
        if (!is_string_type(operand)) {
            vm_fatal("unsupported class type (add)");
            return;
        }
        texts[i] = machine->stringText(operand->getInstance());
    }
    // Used only when at least one text is missing: it is the text that is there, or null when
    // neither is.
    const char* result = texts[0] != nullptr ? texts[0] : texts[1];
    char* joined = nullptr;
    Instance* string = nullptr;
    if (texts[0] != nullptr && texts[1] != nullptr) {
        std::size_t a = std::strlen(texts[0]);
        std::size_t b = std::strlen(texts[1]);
        // Lengths past an int are not texts the pool can hold.
        if (a + b < 2147483647UL) {
            // The limit above keeps a + b + 1 within an int. For "ab" and "cde", a is 2 and b is
            // 3, so 6 bytes are taken and the String's length is 5.
            joined = static_cast<char*>(sys_alloc(static_cast<int>(a + b + 1)));
        }
        // When the texts are too long or the allocation fails, string stays null and left ends up
        // holding a null reference.
        if (joined != nullptr) {
            std::memcpy(joined, texts[0], a);
            // Copying b + 1 bytes brings the second text's terminator along, which ends the joined
            // text.
            std::memcpy(joined + a, texts[1], b + 1);
            string = machine->newString(joined, static_cast<int>(a + b));
        }
    } else {
        string = machine->newString(result);
    }
    left->setInstance(string);
    // A Variable answers 2 and keeps its declared type. A plain value is retyped, since left may
    // have been a null reference of another class and now holds a String.
    if (left->kind() != 2) {
        left->setType(machine->internName(nullptr, "LString;"));
    }
    sys_free(joined);
}

void ValueOperators::add(Value* left, Value* right) {
    // String conversion has to run before the type tests: a number beside a String reaches the
    // reference branch only if this call has made it a reference.
    machine->stringConversion(left, right);
    machine->numericPromotion(left, right);
    if (both_int(left, right)) {
        left->setInt(vm_int_add(left->getInt(), right->getInt()));
    } else if (both_float(left, right)) {
        left->setFloat(left->getFloat() + right->getFloat());
    } else if (is_reference(left) && is_reference(right)) {
        // One String is enough to go on. Two other objects stop here, while an object beside a
        // String is judged in concatenate, which accepts it only when null.
        if (!is_string_type(left) && !is_string_type(right)) {
            vm_fatal("unsupported class type (add)");
            return;
        }
        concatenate(left, right);
    } else {
        vm_fatal("unsupported type (add)");
    }
}

void ValueOperators::subtract(Value* left, Value* right) {
    // This changes right in place, so the caller's second operand is left negated: for 7 - 2,
    // right becomes -2 and add stores 5 in left. A reference on the right stops with the
    // negation's error.
    negate(right);
    add(left, right);
}

void ValueOperators::multiply(Value* left, Value* right) {
    machine->numericPromotion(left, right);
    if (both_int(left, right)) {
        left->setInt(vm_int_multiply(left->getInt(), right->getInt()));
    } else if (both_float(left, right)) {
        left->setFloat(left->getFloat() * right->getFloat());
    } else {
        vm_fatal("unsupported type (mul)");
    }
}

void ValueOperators::divide(Value* left, Value* right) {
    machine->numericPromotion(left, right);
    if (both_int(left, right)) {
        std::int32_t divisor = right->getInt();
        // Only ints need this test. A float divided by zero follows floating-point rules and gives
        // an infinity or not-a-number without an error.
        if (divisor == 0) {
            vm_fatal("division by zero (div)");
            return;
        }
        left->setInt(vm_int_divide(left->getInt(), divisor));
    } else if (both_float(left, right)) {
        left->setFloat(left->getFloat() / right->getFloat());
    } else {
        vm_fatal("unsupported type (div)");
    }
}

void ValueOperators::modulo(Value* left, Value* right) {
    machine->numericPromotion(left, right);
    // Floats are refused here, although divide accepts them.
    if (!both_int(left, right)) {
        vm_fatal("non-integral operands (mod)");
        return;
    }
    std::int32_t divisor = right->getInt();
    if (divisor == 0) {
        vm_fatal("division by zero (mod)");
        return;
    }
    left->setInt(vm_int_remainder(left->getInt(), divisor));
}

void ValueOperators::shiftRight(Value* count, Value* value) {
    machine->numericPromotion(count, value);
    if (!both_int(count, value)) {
        vm_fatal("non-integral operands (asr)");
        return;
    }
    // The operands are in the reverse of the usual order: the result replaces the second one and
    // count is only read. With count 33 and value 8 the shift is by 1, giving 4.
    value->setInt(vm_int_shift_right(value->getInt(), count->getInt()));
}

void ValueOperators::shiftLeft(Value* count, Value* value) {
    machine->numericPromotion(count, value);
    if (!both_int(count, value)) {
        vm_fatal("non-integral operands (asr)");
        return;
    }
    value->setInt(vm_int_shift_left(value->getInt(), count->getInt()));
}

void ValueOperators::bitAnd(Value* left, Value* right) {
    machine->numericPromotion(left, right);
    if (!both_int(left, right)) {
        vm_fatal("non-integral operands (and)");
        return;
    }
    set_bits(left, bits(left) & bits(right));
}

void ValueOperators::bitOr(Value* left, Value* right) {
    machine->numericPromotion(left, right);
    if (!both_int(left, right)) {
        vm_fatal("non-integral operands (or)");
        return;
    }
    set_bits(left, bits(left) | bits(right));
}

void ValueOperators::bitXor(Value* left, Value* right) {
    machine->numericPromotion(left, right);
    if (!both_int(left, right)) {
        vm_fatal("non-integral operands (xor)");
        return;
    }
    set_bits(left, bits(left) ^ bits(right));
}

void ValueOperators::logicalAnd(Value* left, Value* right) {
    machine->numericPromotion(left, right);
    if (!both_int(left, right)) {
        vm_fatal("non-integral operands (logical and)");
        return;
    }
    // The result is always 1 or 0, whatever the operands: 2 and 4 give 1 here, while bitAnd of the
    // same two gives 0.
    left->setInt(left->getInt() != 0 && right->getInt() != 0 ? 1 : 0);
}

void ValueOperators::logicalOr(Value* left, Value* right) {
    machine->numericPromotion(left, right);
    if (!both_int(left, right)) {
        vm_fatal("non-integral operands (logival or)");
        return;
    }
    left->setInt(left->getInt() != 0 || right->getInt() != 0 ? 1 : 0);
}

void ValueOperators::logicalNot(Value* value) {
    // A lone operand has no partner to be promoted against, so it gets the boolean conversion
    // instead, and the int test judges what that left.
    machine->booleanConversion(value);
    if (!is_int(value)) {
        vm_fatal("non-integral operand (!)");
        return;
    }
    value->setInt(value->getInt() == 0 ? 1 : 0);
}

void ValueOperators::bitNot(Value* value) {
    if (!is_int(value)) {
        vm_fatal("non-integral operand (not)");
        return;
    }
    // Every bit is flipped, so 5 becomes -6.
    set_bits(value, ~bits(value));
}

void ValueOperators::negate(Value* value) {
    if (is_int(value)) {
        value->setInt(vm_int_negate(value->getInt()));
    } else if (is_float(value)) {
        value->setFloat(-value->getFloat());
    } else {
        vm_fatal("unsupported type (neg)");
    }
}

void ValueOperators::increment(Value* value) {
    if (is_int(value)) {
        // The highest int wraps to the lowest: 2147483647 becomes -2147483648.
        set_bits(value, bits(value) + 1u);
    } else if (is_float(value)) {
        // From 16777216 upwards a float can no longer hold every whole number, so adding 1 there
        // can leave the value unchanged.
        value->setFloat(value->getFloat() + 1.0f);
    } else {
        vm_fatal("unsupported type (add1)");
    }
}

void ValueOperators::decrement(Value* value) {
    if (is_int(value)) {
        // The lowest int wraps to the highest: -2147483648 becomes 2147483647.
        set_bits(value, bits(value) - 1u);
    } else if (is_float(value)) {
        value->setFloat(value->getFloat() - 1.0f);
    } else {
        vm_fatal("unsupported type (sub1)");
    }
}

int ValueOperators::equalResult(Value* left, Value* right) {
    if (both_float(left, right)) {
        return vm_float_equal(left->getFloat(), right->getFloat());
    }
    if (both_int(left, right)) {
        return left->getInt() == right->getInt() ? 1 : 0;
    }
    if (is_reference(left) && is_reference(right)) {
        // Two separate String instances with the same text are therefore not equal.
        return left->getPayload() == right->getPayload() ? 1 : 0;
    }
    vm_fatal("unsupported type (_eq)");
    return -1;
}

// There is no reference branch, so compare must settle equal references before it calls this.
int ValueOperators::greaterResult(Value* left, Value* right) {
    if (both_float(left, right)) {
        return left->getFloat() > right->getFloat() ? 1 : 0;
    }
    if (both_int(left, right)) {
        return left->getInt() > right->getInt() ? 1 : 0;
    }
    vm_fatal("unsupported type (_gt)");
    return -1;
}

void ValueOperators::setTruth(Value* left, int truth) {
    // The type has to change with the number: after comparing two floats, left would otherwise
    // still be marked 'F' and its 1 or 0 be read as a float.
    left->setType(vm_types.intType);
    left->setInt(truth);
}

void ValueOperators::equal(Value* left, Value* right) {
    compare(JT_OP_EQUAL, left, right);
}

void ValueOperators::notEqual(Value* left, Value* right) {
    compare(JT_OP_NOT_EQUAL, left, right);
}

void ValueOperators::greater(Value* left, Value* right) {
    compare(JT_OP_GREATER, left, right);
}

void ValueOperators::greaterEqual(Value* left, Value* right) {
    compare(JT_OP_GREATER_EQUAL, left, right);
}

void ValueOperators::less(Value* left, Value* right) {
    compare(JT_OP_LESS, left, right);
}

void ValueOperators::lessEqual(Value* left, Value* right) {
    compare(JT_OP_LESS_EQUAL, left, right);
}

void ValueOperators::compare(int code, Value* left, Value* right) {
    machine->numericPromotion(left, right);
    // Only what the comparison needs is computed: == alone for == and !=,
    // > alone for > and <=, == first for >= and <.
    int equal = 0;
    int greater = 0;
    if (code != JT_OP_GREATER && code != JT_OP_LESS_EQUAL) {
        equal = equalResult(left, right);
    }
    // Once == has answered 1, >= and < are decided and > is skipped, which is what lets two equal
    // references through. For 3 >= 5, equal is 0, so > is computed as well and vm_compare receives
    // two zeros.
    bool needsGreater = code == JT_OP_GREATER || code == JT_OP_LESS_EQUAL ||
                        ((code == JT_OP_GREATER_EQUAL || code == JT_OP_LESS) && equal != 1);
    if (needsGreater) {
        greater = greaterResult(left, right);
    }
    // left is overwritten last, because both tests above still read its operand value.
    setTruth(left, vm_compare(code, equal, greater));
}

#pragma once

#include "platform/T_VmList.h"

class JavaMachine;
class Value;
class Variable;

// Kinds of ValueOperators::assignOp: =, *=, /=, %=, +=, -=, the shift
// assignments (no run-time operation), &=, ^=, |=.
enum {
    VM_ASSIGN = 0,
    VM_ASSIGN_MUL = 1,
    VM_ASSIGN_DIV = 2,
    VM_ASSIGN_MOD = 3,
    VM_ASSIGN_ADD = 4,
    VM_ASSIGN_SUB = 5,
    VM_ASSIGN_SHL = 6,
    VM_ASSIGN_SHR = 7,
    VM_ASSIGN_USHR = 8,
    VM_ASSIGN_AND = 9,
    VM_ASSIGN_XOR = 10,
    VM_ASSIGN_OR = 11,
};

// What every script operator does on every combination of operand types. An
// operator changes its left operand in place (the shifts their second one);
// comparisons also make it an "I". Ints wrap in 32 bits; "int" means a type
// beginning with 'I', "float" 'F', "reference" 'L' or '['. A combination an
// operator has no meaning for is a fatal error naming it, for example
// "unsupported type (mul)". One per machine; game thread only.
class ValueOperators : public T_VmListNode {
public:
    explicit ValueOperators(JavaMachine* owner) : machine(owner) {}

    // Assignment conversion, then the payload goes into the variable, which
    // keeps its type.
    void assign(Variable* variable, Value* value);
    // = and the compound assignments with variable as the left operand.
    void assignOp(Variable* variable, Value* value, int kind);

    // Sum, or String concatenation when either operand is typed "LString;":
    // text comes only from operands of exactly that type; any other non-null
    // reference is "unsupported class type (add)".
    void add(Value* left, Value* right);
    void subtract(Value* left, Value* right);
    void multiply(Value* left, Value* right);
    // Integer division truncates toward zero; by zero it is the fatal error
    // "division by zero (div)" (remainder "(mod)"); the lowest int divided by
    // -1 stays itself and its remainder is 0.
    void divide(Value* left, Value* right);
    void modulo(Value* left, Value* right);
    // value >>= (count & 31), arithmetic; value <<= (count & 31).
    void shiftRight(Value* count, Value* value);
    void shiftLeft(Value* count, Value* value);
    void bitAnd(Value* left, Value* right);
    void bitOr(Value* left, Value* right);
    void bitXor(Value* left, Value* right);
    // Both operands are always evaluated by the caller: no short cut.
    void logicalAnd(Value* left, Value* right);
    void logicalOr(Value* left, Value* right);
    void logicalNot(Value* value);
    void bitNot(Value* value);
    void negate(Value* value);
    void increment(Value* value);
    void decrement(Value* value);
    // Floats are equal when either is not a number; ints and references
    // compare payloads (references by identity).
    void equal(Value* left, Value* right);
    void notEqual(Value* left, Value* right);
    // Ordering of references is "unsupported type (_gt)", except that >= and
    // < of two equal references answer 1 and 0.
    void greater(Value* left, Value* right);
    void greaterEqual(Value* left, Value* right);
    void less(Value* left, Value* right);
    void lessEqual(Value* left, Value* right);

private:
    // After promotion: 1 or 0, or -1 after the fatal error.
    int equalResult(Value* left, Value* right);
    int greaterResult(Value* left, Value* right);
    void setTruth(Value* left, int truth);
    // A comparison (JT_OP code) after promotion.
    void compare(int code, Value* left, Value* right);
    void concatenate(Value* left, Value* right);

    JavaMachine* machine;
};

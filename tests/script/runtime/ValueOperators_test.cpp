/*
 * Runs the script operators on made-up operands and checks the operand each one changes, since
 * results are written in place rather than returned. A table of rows covers the binary operators,
 * and separate tests cover unary operators, references, compound assignment and string
 * concatenation. The last table lists operand mixes that end the program. The expected values pin
 * down the script language's own arithmetic, which differs from C++ in places such as NaN and
 * overflow.
 */
#include "script/runtime/ValueOperators.h"

#include "tests/script/script_machine.h"

#include <bit>
#include <cmath>
#include <functional>
#include <string>

namespace {

using Operator = void (ValueOperators::*)(Value*, Value*);

// A tagged value: kind says which one of the other members counts, and the rest are filler.
struct Operand {
    char kind; // 'I', 'F', 'S' (String, null text: null String)
    int i;
    float f;
    const char* s;
};

// These one-letter helpers fill the unused members, so that a table row reads almost like the
// expression it tests.
Operand I(int v) {
    return {'I', v, 0.0f, nullptr};
}
Operand F(float v) {
    return {'F', 0, v, nullptr};
}
Operand S(const char* v) {
    return {'S', 0, 0.0f, v};
}

struct OperatorRow {
    const char* what;
    Operator op;
    // For a shift this is the count, not the number being shifted: 1<<33 is written as I(33),
    // I(1).
    Operand left;
    Operand right;
    Operand expected; // the changed operand (the left one, the second for shifts)
};

class ValueOperatorsTest : public MachineTest {
protected:
    Value* make(const Operand& operand) {
        switch (operand.kind) {
        case 'I':
            return intValue(operand.i);
        case 'F':
            return floatValue(operand.f);
        // Takes 'S', where a null text makes a null String and not an empty one.
        default:
            return stringValue(operand.s);
        }
    }
    // Checks the type as well as the value, because an operator may change both: 1+2.5 turns an
    // int operand into a float. The int and float types are compared by pointer, which works
    // because type names are interned.
    void expectOperand(const Value* value, const Operand& expected) {
        switch (expected.kind) {
        case 'I':
            EXPECT_EQ(value->getType(), vm_types.intType);
            EXPECT_EQ(value->getInt(), expected.i);
            break;
        case 'F':
            EXPECT_EQ(value->getType(), vm_types.floatType);
            EXPECT_EQ(value->getFloat(), expected.f);
            break;
        default:
            EXPECT_STREQ(value->getType(), "LString;");
            if (expected.s == nullptr) {
                EXPECT_EQ(value->getInstance(), nullptr);
            } else {
                EXPECT_STREQ(textOf(value), expected.s);
            }
        }
    }
    ValueOperators& ops() { return *machine->operators(); }
};

} // namespace

TEST_F(ValueOperatorsTest, OperatorsOnEveryKindOfOperand) {
    // Equality treats NaN as equal to any number in these rows: == gives 1 with NaN on either
    // side, and != gives 0.
    const float nan = std::nanf("");
    // Integer division truncates toward zero, so -7/2 is -3 and -7%2 is -1. One float operand
    // makes the result a float. Overflow wraps: 2147483647+1 becomes the smallest int, and
    // 65536*65536, which is 2 to the 32nd, becomes 0. Only the low five bits of a shift count
    // matter, so 1<<33 shifts by 1 and gives 2. Floats join a string with three decimals, and a
    // null String adds nothing. The smallest int is spelled -2147483647 - 1 because 2147483648
    // does not fit an int literal.
    const OperatorRow rows[] = {
        {"7/2", &ValueOperators::divide, I(7), I(2), I(3)},
        {"-7/2", &ValueOperators::divide, I(-7), I(2), I(-3)},
        {"-7%2", &ValueOperators::modulo, I(-7), I(2), I(-1)},
        {"7.0/2", &ValueOperators::divide, F(7.0f), I(2), F(3.5f)},
        {"1+2.5", &ValueOperators::add, I(1), F(2.5f), F(3.5f)},
        {"\"a\"+1", &ValueOperators::add, S("a"), I(1), S("a1")},
        {"1+\"a\"", &ValueOperators::add, I(1), S("a"), S("1a")},
        {"\"v\"+1.5", &ValueOperators::add, S("v"), F(1.5f), S("v1.500")},
        {"\"x\"+null", &ValueOperators::add, S("x"), S(nullptr), S("x")},
        {"null+\"x\"", &ValueOperators::add, S(nullptr), S("x"), S("x")},
        {"\"a\"-1", &ValueOperators::subtract, S("a"), I(1), S("a-1")},
        {"1<<33", &ValueOperators::shiftLeft, I(33), I(1), I(2)},
        {"-8>>1", &ValueOperators::shiftRight, I(1), I(-8), I(-4)},
        {"2147483647+1", &ValueOperators::add, I(2147483647), I(1), I(-2147483647 - 1)},
        {"-2147483648/-1", &ValueOperators::divide, I(-2147483647 - 1), I(-1), I(-2147483647 - 1)},
        {"-2147483648%-1", &ValueOperators::modulo, I(-2147483647 - 1), I(-1), I(0)},
        {"65536*65536", &ValueOperators::multiply, I(65536), I(65536), I(0)},
        {"6&3", &ValueOperators::bitAnd, I(6), I(3), I(2)},
        {"6|3", &ValueOperators::bitOr, I(6), I(3), I(7)},
        {"6^3", &ValueOperators::bitXor, I(6), I(3), I(5)},
        {"2&&0", &ValueOperators::logicalAnd, I(2), I(0), I(0)},
        {"0||-1", &ValueOperators::logicalOr, I(0), I(-1), I(1)},
        {"NaN==1.0", &ValueOperators::equal, F(nan), F(1.0f), I(1)},
        {"1.0==NaN", &ValueOperators::equal, F(1.0f), F(nan), I(1)},
        {"NaN!=2", &ValueOperators::notEqual, F(nan), I(2), I(0)},
        {"1==1.0", &ValueOperators::equal, I(1), F(1.0f), I(1)},
        {"-1>1", &ValueOperators::greater, I(-1), I(1), I(0)},
        {"2>=2", &ValueOperators::greaterEqual, I(2), I(2), I(1)},
        {"1<2", &ValueOperators::less, I(1), I(2), I(1)},
        {"2<2", &ValueOperators::less, I(2), I(2), I(0)},
        {"2.5<=2", &ValueOperators::lessEqual, F(2.5f), I(2), I(0)},
    };
    for (const OperatorRow& row : rows) {
        SCOPED_TRACE(row.what);
        Value* left = make(row.left);
        Value* right = make(row.right);
        (ops().*row.op)(left, right);
        // Shifts leave their result in the second operand, and the other operators leave it in the
        // first.
        bool shift = row.op == &ValueOperators::shiftLeft || row.op == &ValueOperators::shiftRight;
        expectOperand(shift ? right : left, row.expected);
    }
}

// The steps on x build on each other: 5 is negated to -5, its bits are inverted to 4, and the
// increment brings it back to 5.
TEST_F(ValueOperatorsTest, UnaryOperatorsAndTheTruthTest) {
    Value* x = intValue(5);
    ops().negate(x);
    EXPECT_EQ(x->getInt(), -5);
    ops().bitNot(x);
    EXPECT_EQ(x->getInt(), 4);
    ops().increment(x);
    EXPECT_EQ(x->getInt(), 5);
    Value* f = floatValue(0.5f);
    ops().decrement(f);
    EXPECT_EQ(f->getFloat(), -0.5f);
    Value* half = floatValue(0.5f);
    ops().logicalNot(half); // 0.5 is false, so !0.5 is 1
    EXPECT_EQ(half->getInt(), 1);
    // The smallest int has no positive counterpart, so negating it wraps round to itself.
    Value* min = intValue(-2147483647 - 1);
    ops().negate(min);
    EXPECT_EQ(min->getInt(), -2147483647 - 1);
}

// Each comparison wraps the same object in a fresh Value, so a 1 shows that the objects are
// compared and not the values holding them. The left operand turns into the int result, which is
// why each check makes a new one.
TEST_F(ValueOperatorsTest, ReferencesCompareByIdentity) {
    Instance* object = machine->findClass("Object")->newInstance();
    Value* a = refValue("LObject;", object);
    ops().equal(a, refValue("LObject;", object));
    EXPECT_EQ(a->getInt(), 1);
    Value* n = refValue("L;", nullptr);
    ops().equal(n, refValue("L;", nullptr));
    EXPECT_EQ(n->getInt(), 1);
    Value* same = refValue("LObject;", object);
    // An object is >= itself and not less than itself. Ordering two different references is fatal,
    // as the table of fatal rows shows.
    ops().greaterEqual(same, refValue("LObject;", object));
    EXPECT_EQ(same->getInt(), 1);
    Value* notLess = refValue("LObject;", object);
    ops().less(notLess, refValue("LObject;", object));
    EXPECT_EQ(notLess->getInt(), 0);
}

// The variable keeps its declared type whatever is assigned: 3 += 1.7 leaves the int 4. The next
// two steps carry on from there, 4 * 3 = 12 and 12 - 5 = 7.
TEST_F(ValueOperatorsTest, CompoundAssignmentsConvertToTheVariableFirst) {
    Variable* x = variable("I");
    x->setInt(3);
    ops().assignOp(x, floatValue(1.7f), VM_ASSIGN_ADD);
    EXPECT_EQ(x->getType(), vm_types.intType);
    EXPECT_EQ(x->getInt(), 4);
    ops().assignOp(x, intValue(3), VM_ASSIGN_MUL);
    EXPECT_EQ(x->getInt(), 12);
    ops().assignOp(x, intValue(5), VM_ASSIGN_SUB);
    EXPECT_EQ(x->getInt(), 7);

    Variable* s = variable("LString;");
    ops().assignOp(s, stringValue("n="), VM_ASSIGN);
    // The int is turned into text and joined to the string, and the variable still has the String
    // type.
    ops().assignOp(s, intValue(5), VM_ASSIGN_ADD);
    EXPECT_STREQ(s->getType(), "LString;");
    EXPECT_STREQ(machine->stringText(s->getInstance()), "n=5");

    Variable* f = variable("F");
    ops().assignOp(f, intValue(2), VM_ASSIGN);
    EXPECT_EQ(f->getFloat(), 2.0f);
}

// "ab"+1 and "a"+"b1" both give "ab1" and end up as the same instance. This is what lets == on
// strings compare references and still answer by text.
TEST_F(ValueOperatorsTest, EqualConcatenationsGiveOneString) {
    Value* a = stringValue("ab");
    ops().add(a, intValue(1));
    Value* b = stringValue("a");
    ops().add(b, stringValue("b1"));
    EXPECT_EQ(a->getInstance(), b->getInstance());
    ops().equal(a, b);
    EXPECT_EQ(a->getInt(), 1);
}

namespace {

struct FatalRow {
    const char* name;
    const char* message;
    // A std::function rather than a plain function pointer, because some rows capture the objects
    // made at the start of the test.
    std::function<void(MachineTest&, ValueOperators&)> action;
};

} // namespace

// Each row ends the program with the operator's own message.
TEST_F(ValueOperatorsTest, WrongOperandTypesEndWithTheOperatorsMessages) {
    Instance* object = machine->findClass("Object")->newInstance();
    // A GameRef serves as an object that is not a String, which add refuses on either side.
    Class* gameRefClass = machine->findClass("GameRef");
    Instance* game = gameRefClass->newInstance();
    // The messages follow the operators' own wording, so changing a text there means changing it
    // here. Note the ordering row: greaterEqual reports itself as "_gt". Two untyped nulls compare
    // equal, but an untyped null against an array ends in the numeric promotion.
    const FatalRow rows[] = {
        {"mul", "!unsupported type (mul)",
         [&](MachineTest& t, ValueOperators& o) {
             o.multiply(t.stringValue("a"), t.stringValue("b"));
         }},
        {"or", "!non-integral operands (logival or)",
         [&](MachineTest& t, ValueOperators& o) {
             o.logicalOr(t.floatValue(1.0f), t.intValue(1));
         }},
        {"null==array", "!JavaMachine::numericPromotion: 3",
         [&](MachineTest& t, ValueOperators& o) {
             o.equal(t.refValue("L;", nullptr), t.refValue("[I", nullptr));
         }},
        {"ordering", "!unsupported type (_gt)",
         [&](MachineTest& t, ValueOperators& o) {
             o.greaterEqual(t.refValue("LObject;", object), t.refValue("LObject;", nullptr));
         }},
        {"shift assignment", "!unsupported assignmenttype",
         [&](MachineTest& t, ValueOperators& o) {
             o.assignOp(t.variable("I"), t.intValue(1), VM_ASSIGN_SHL);
         }},
        {"div by zero", "!division by zero (div)",
         [&](MachineTest& t, ValueOperators& o) { o.divide(t.intValue(1), t.intValue(0)); }},
        {"mod by zero", "!division by zero (mod)",
         [&](MachineTest& t, ValueOperators& o) { o.modulo(t.intValue(1), t.intValue(0)); }},
        {"string+object", "!unsupported class type (add)",
         [&](MachineTest& t, ValueOperators& o) {
             o.add(t.stringValue("x"), t.refValue("LGameRef;", game));
         }},
        {"object+string", "!unsupported class type (add)",
         [&](MachineTest& t, ValueOperators& o) {
             o.add(t.refValue("LGameRef;", game), t.stringValue("x"));
         }},
        {"float mod", "!non-integral operands (mod)",
         [&](MachineTest& t, ValueOperators& o) { o.modulo(t.floatValue(1.0f), t.intValue(1)); }},
    };
    for (const FatalRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The action runs in a child process, so the objects it shares with later rows stay
        // unchanged here.
        EXPECT_VM_FATAL(row.action(*this, ops()), row.message);
    }
}

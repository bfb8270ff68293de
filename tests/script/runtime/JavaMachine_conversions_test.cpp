/*
 * Checks how the machine converts values between ints, floats, strings and references, and which
 * argument types it accepts for a parameter. Conversions change the Value in place, so the tests
 * look at the same object again after the call. Failed conversions return 0 from convert but are
 * fatal in an assignment.
 */
#include "script/runtime/JavaMachine.h"

#include "script/runtime/ValueOperators.h"
#include "tests/script/script_machine.h"

#include <cmath>

using ConversionTest = MachineTest;

TEST_F(ConversionTest, FloatToIntTruncatesAsTheSixtyFourBitConversion) {
    struct Row {
        float in;
        int out;
    };
    // The float is cut to a 64-bit integer and the low 32 bits are kept: 1e10 less twice
    // 4294967296 leaves 1410065408. NaN and values beyond the 64-bit range, such as 1e19, give 0.
    // 2147483648 fits in 64 bits but wraps to the smallest int.
    const Row rows[] = {{1e10f, 1410065408},
                        {std::nanf(""), 0},
                        {-2.9f, -2},
                        {2.9f, 2},
                        {1e19f, 0},
                        {-1e19f, 0},
                        {-1e10f, -1410065408},
                        {2147483648.0f, -2147483647 - 1}};
    for (const Row& row : rows) {
        Value* value = floatValue(row.in);
        EXPECT_EQ(machine->convert(value, vm_types.intType), 1);
        EXPECT_EQ(value->getType(), vm_types.intType);
        EXPECT_EQ(value->getInt(), row.out) << row.in;
    }
}

TEST_F(ConversionTest, TruthTestsAndReferenceConversions) {
    // A float is truncated first, so 0.5 counts as false, while -1.5 gives -1: the result is zero
    // or nonzero, not always 1. References give 1, or 0 when null.
    EXPECT_EQ(machine->booleanConversion(floatValue(0.5f))->getInt(), 0);
    EXPECT_EQ(machine->booleanConversion(floatValue(-1.5f))->getInt(), -1);
    Instance* object = machine->findClass("Object")->newInstance();
    Value* reference = refValue("LObject;", object);
    EXPECT_EQ(machine->booleanConversion(reference)->getInt(), 1);
    EXPECT_EQ(reference->getType(), vm_types.intType);
    EXPECT_EQ(machine->booleanConversion(refValue("L;", nullptr))->getInt(), 0);

    // A reference converts to any reference type and keeps its own type.
    Value* kept = refValue("LObject;", object);
    EXPECT_EQ(machine->convert(kept, machine->internName(nullptr, "LString;")), 1);
    EXPECT_STREQ(kept->getType(), "LObject;");
    // Numbers convert to String and what derives from it only.
    EXPECT_EQ(machine->convert(intValue(1), machine->internName(nullptr, "LObject;")), 0);
    Value* text = intValue(-12);
    EXPECT_EQ(machine->convert(text, machine->internName(nullptr, "LString;")), 1);
    EXPECT_STREQ(textOf(text), "-12");
}

TEST_F(ConversionTest, AssignabilityFollowsTheClassChain) {
    struct Row {
        const char* argument;
        const char* parameter;
        bool assignable;
    };
    // The chain is followed upwards only, so a GameRef passes as a Native but not the reverse.
    // "L;" is the type the null reference carries above, and it fits a class parameter. An unknown
    // class is refused even for Object.
    const Row rows[] = {
        {"I", "F", true},
        {"F", "I", true},
        {"I", "LString;", true},
        {"F", "LObject;", false},
        {"L;", "LGameRef;", true},
        {"LGameRef;", "LNative;", true},
        {"LNative;", "LGameRef;", false},
        {"LNope;", "LObject;", false},
        {"[I", "[I", true},
        {"I", "[I", false},
        {"LString;", "I", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(machine->isAssignable(machine->internName(nullptr, row.argument),
                                        machine->internName(nullptr, row.parameter)),
                  row.assignable)
            << row.argument << " to " << row.parameter;
    }
}

TEST_F(ConversionTest, AFailedAssignmentConversionNamesTheFileAndLine) {
    // No script code runs here, so the position is set by hand; the fatal message takes its file
    // and line from these two fields.
    machine->file = "LFoo;";
    machine->line = 7;
    EXPECT_VM_FATAL(machine->operators()->assign(variable("I"), stringValue("x")),
                    "!JavaMachine::assignmentConversion: typecast failed in file \"LFoo;\" at "
                    "line 7");
    // A null target has its own message, without file or line.
    EXPECT_VM_FATAL(machine->assignmentConversion(nullptr, intValue(1)),
                    "!JavaMachine::assignmentConversion: <null> pointer");
}

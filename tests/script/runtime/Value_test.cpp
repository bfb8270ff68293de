/*
 * Checks the single payload that a Value uses for ints, floats and references, the sharing of type
 * names between values, and the reuse of freed blocks by size.
 */
#include "script/runtime/Value.h"

#include "script/runtime/JavaMachine.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_types.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

TEST(Value, DescriptorTextsAreInternedSoEqualTypesShareOnePointer) {
    JavaMachine machine;
    machine.bootstrap();
    Value a(&machine, "LString;");
    Value b(&machine, "LString;");
    Value i(&machine, "I");
    // This compares pointers, not characters: equal names must be one stored text.
    EXPECT_EQ(a.getType(), b.getType());
    EXPECT_STREQ(a.getType(), "LString;");
    EXPECT_EQ(i.getType(), vm_types.intType);
    EXPECT_EQ(a.getPayload(), 0u);
    EXPECT_EQ(a.kind(), 1);
}

TEST(Value, IntAndFloatViewsUseTheLowBitsAndAPointerTheWholePayload) {
    Value value(static_cast<const char*>("I"));
    value.setInt(-5);
    EXPECT_EQ(value.getInt(), -5);
    // The int fills only the low 32 bits and is not sign-extended, so -5 reads back as 0xFFFFFFFB.
    EXPECT_EQ(value.getPayload(), 0xFFFFFFFBu);

    static const float kFloats[] = {1.5f, -0.0f, std::nanf(""), -3.25e-30f};
    for (float f : kFloats) {
        value.setFloat(f);
        // Bits are compared because NaN never equals itself and -0.0 equals 0.0, so comparing
        // floats would fail on one and miss a lost sign on the other.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value.getFloat()), std::bit_cast<std::uint32_t>(f));
        EXPECT_EQ(value.getInt(), std::bit_cast<std::int32_t>(f));
    }

    int target = 0;
    // Only the address is stored and read back; nothing is reached through it, so an int can stand
    // in for an instance.
    auto* instance = reinterpret_cast<Instance*>(&target);
    value.setInstance(instance);
    EXPECT_EQ(value.getInstance(), instance);
    Value copy(value);
    EXPECT_EQ(copy.getInstance(), instance);
    value.setInstance(nullptr);
    EXPECT_EQ(value.getPayload(), 0u);
}

TEST(Value, ADeletedValueOrVariableHandsItsOwnSizeBack) {
#if !SYS_BLOCKS_REUSED
    GTEST_SKIP() << "builds with a sanitizer take every block from the heap";
#else
    // Deleted through the base, a variable still gives back a variable's
    // block: the next variable gets it, not the next value.
    auto* value = new Value("I");
    delete value;
    Value* reused = new Value("I");
    EXPECT_EQ(reused, value);
    Value* variable = new Variable("I", "v");
    delete variable;
    auto* again = new Variable("F", "w");
    // Getting the same address shows that the block went back as a variable's, although it was
    // deleted through a Value pointer.
    EXPECT_EQ(static_cast<Value*>(again), variable);
    EXPECT_STREQ(again->getName(), "w");
    delete again;
    delete reused;
#endif
}

/*
 * Checks that the built-in type names live in the given pool and that interning the same text
 * again yields the same pointer, which is what lets types be compared by address.
 */
#include "script/runtime/vm_types.h"

#include "script/runtime/ConstantPool.h"

#include <gtest/gtest.h>

TEST(vm_types, TheTypeSlotsComeFromOneNamePool) {
    ConstantPool names;
    vm_intern_types(&names);
    EXPECT_EQ(vm_types.intType, vm_types.intTypeOther);
    // There are four texts, not five, because both int slots share "I".
    EXPECT_EQ(names.count(), 4);
    struct Row {
        const char* slot;
        const char* text;
    };
    const Row rows[] = {{vm_types.intType, "I"},
                        {vm_types.floatType, "F"},
                        {vm_types.nullType, "L;"},
                        {vm_types.voidType, "V"}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.slot, names.getUtf8(names.findUtf8(row.text))) << row.text;
        EXPECT_EQ(vm_intern_name(&names, nullptr, row.text), row.slot) << row.text;
    }
    const char* slot = nullptr;
    // The text is returned and also stored through the slot pointer, which may be null as above.
    EXPECT_EQ(vm_intern_name(&names, &slot, "LString;"), slot);
    EXPECT_STREQ(slot, "LString;");
    EXPECT_EQ(vm_intern_name(&names, &slot, nullptr), nullptr);
}

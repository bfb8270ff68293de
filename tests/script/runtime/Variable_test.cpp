#include "script/runtime/Variable.h"

#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_types.h"

#include <gtest/gtest.h>

// Popping a variable as a plain value gives a copy: a plain Value with the
// same type and payload, in no list, while the variable stays where it is.
TEST(Variable, ACopyIsAPlainValueWithTheSameTypeAndPayload) {
    JavaMachine machine;
    machine.bootstrap();
    Variable variable(vm_types.floatType, "speed");
    variable.setFloat(2.5f);
    EXPECT_EQ(variable.kind(), 2);
    EXPECT_STREQ(variable.getName(), "speed");

    T_VmList holder;
    auto* copy = new Value(variable);
    EXPECT_EQ(copy->kind(), 1);
    EXPECT_EQ(copy->getType(), vm_types.floatType);
    EXPECT_EQ(copy->getFloat(), 2.5f);
    EXPECT_FALSE(copy->isLinked());
    holder.append(copy);

    Variable unnamed(vm_types.intType, nullptr);
    EXPECT_EQ(unnamed.getName(), nullptr);
    EXPECT_EQ(unnamed.getInt(), 0);
}

/*
 * Checks how a method descriptor is split into parameter types and a return type, how two
 * signatures compare, and how one is built from the values on a thread's stack. Type names and
 * texts are pooled by the machine, so many checks compare pointers and not only characters. The
 * machine must be bootstrapped first and must outlive the signatures and threads made with it.
 */
#include "script/runtime/Signature.h"

#include "script/runtime/ConstantPool.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/StringPool.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_types.h"
#include "tests/script/script_fatal.h"

#include <vector>

namespace {

class SignatureTest : public testing::Test {
protected:
    void SetUp() override { machine.bootstrap(); }
    // Returns the name pool's own copy of the text, so that a comparison by pointer proves that a
    // type name is interned.
    const char* interned(const char* text) {
        return machine.names()->getUtf8(machine.names()->findUtf8(text));
    }

    JavaMachine machine;
    // Declared after machine because its initializer calls into it; members are constructed in the
    // order of their declaration.
    StringPool& strings = *machine.strings();
};

struct CacheRow {
    const char* descriptor;
    std::vector<const char*> params;
    const char* result; // null: no return type
    const char* text;   // getText
};

} // namespace

TEST_F(SignatureTest, TheCacheHoldsTheInternedParameterTypesThenTheReturnType) {
    const CacheRow rows[] = {
        {"(LString;I)LString;", {"LString;", "I"}, "LString;", "(LString;I)LString;"},
        {"(LVector3;)", {"LVector3;"}, nullptr, "(LVector3;)V"},
        {"([IF)I", {"[I", "F"}, "I", "([IF)I"},
        {"([LString;)V", {"[LString;"}, "V", "([LString;)V"},
        {"()V", {}, "V", "()V"},
        {"()", {}, nullptr, "()V"},
    };
    for (const CacheRow& row : rows) {
        SCOPED_TRACE(row.descriptor);
        Signature signature(&machine, row.descriptor);
        ASSERT_EQ(signature.paramCount(), static_cast<int>(row.params.size()));
        for (int i = 0; i < signature.paramCount(); ++i) {
            EXPECT_STREQ(signature.paramType(i), row.params[i]);
            EXPECT_EQ(signature.paramType(i), interned(row.params[i]));
        }
        EXPECT_EQ(signature.paramType(signature.paramCount()), nullptr);
        EXPECT_EQ(signature.paramType(-1), nullptr);
        // A descriptor without a return type keeps that fact here as null, although getText writes
        // it as V: "()" gives a null return type and the text "()V".
        if (row.result == nullptr) {
            EXPECT_EQ(signature.returnType(), nullptr);
        } else {
            EXPECT_EQ(signature.returnType(), interned(row.result));
        }
        EXPECT_STREQ(signature.getText(), row.text);
        EXPECT_EQ(signature.getText(), strings.add(row.text)) << "pooled";
    }
    Signature ints(&machine, "(I)V");
    EXPECT_EQ(ints.paramType(0), vm_types.intType);
}

TEST_F(SignatureTest, EqualsComparesTheParametersAndSameTextThePooledText) {
    struct Row {
        const char* a;
        const char* b;
        bool equals;
    };
    // The return type does not count for equals, so "(I)V" equals "(I)I". The last row lacks its
    // closing parenthesis and does not match the complete form.
    const Row rows[] = {
        {"(I)V", "(I)I", true},
        {"(I)V", "(II)V", false},
        {"()V", "()I", true},
        {"(LA;)", "(LA;)LB;", true},
        {"(LA;)", "(LB;)", false},
        {"(F)V", "(I)V", false},
        {"(LString;)V", "(LString;", false},
    };
    for (const Row& row : rows) {
        Signature a(&machine, row.a);
        Signature b(&machine, row.b);
        EXPECT_EQ(a.equals(b), row.equals) << row.a << " " << row.b;
        EXPECT_FALSE(a.sameText(b)) << row.a << " " << row.b;
    }
    Signature one(&machine, "(I)V");
    Signature two(&machine, "(I)V");
    EXPECT_TRUE(one.sameText(two));
    EXPECT_EQ(one.getDescriptor(), two.getDescriptor());
}

TEST_F(SignatureTest, AnUnknownTypeLetterIsFatal) {
    static const char* const kBad[] = {"(Q)V", "(LString)V", "([[I)V", "(I)Z"};
    for (const char* descriptor : kBad) {
        // Construction accepts a bad descriptor; it is parsed only when the cache is built, so the
        // fatal error comes there. The rows hold an unknown letter, a class name without its
        // semicolon, a nested array and an unknown return type.
        Signature signature(&machine, descriptor);
        EXPECT_VM_FATAL(signature.buildCache(), "!Signature::buildCache: unrecognizable type")
            << descriptor;
    }
}

TEST_F(SignatureTest, AThreadBuiltSignatureReadsTheArgumentsDeepestFirst) {
    auto* thread = new Thread(&machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
    auto push = [&](const char* type, int payload) {
        auto* value = new Value(&machine, type);
        value->setInt(payload);
        thread->pushValue(value);
    };
    push("F", 0); // below the arguments: not read
    push("I", 1);
    push("LString;", 0);
    push("I", 2); // the count
    // Takes the count 2 off the top and reads the two values under it, the deeper one first: I,
    // then LString;. The F below them stays out.
    Signature arguments(thread);
    EXPECT_STREQ(arguments.getDescriptor(), "(ILString;)");
    EXPECT_EQ(arguments.returnType(), nullptr);
    EXPECT_EQ(thread->stackCount(), 3); // the count is gone, the values stay

    // A count beyond the stack reads what is there; the text stops at 255.
    for (int i = 0; i < 40; ++i) {
        push("LVector3;", 0);
    }
    // Only 43 values are on the stack. Their full text would have 11 + 40 * 9 + 1 = 372
    // characters, so it is cut at 255.
    push("I", 99);
    Signature many(thread);
    EXPECT_EQ(static_cast<int>(std::string(many.getDescriptor()).size()), 255);
    EXPECT_EQ(std::string(many.getDescriptor()).substr(0, 12), "(FILString;L");
    // Building a signature leaves the argument values on the stack, so they are popped and deleted
    // here before the thread goes.
    while (thread->stackCount() > 0) {
        delete thread->popValue();
    }
    thread->stop();
    delete thread;
}

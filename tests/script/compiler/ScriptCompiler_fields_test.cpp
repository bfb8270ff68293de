#include "script/compiler/ScriptCompiler.h"

#include "tests/script/compiler/CompilerFixture.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>

namespace {

struct Probe {
    const char* className;
    const char* field;
    int slot;
    int flags;
    const char* descriptor; // null: no such field
};

// B extends A, both in the file; A extends the loaded class Base. D extends
// the root class Object, compiled in the same file.
const char* const kSource = "class A extends Base { int a1; static int s1; float a2; int dup; "
                            "int[] dup; }\n"
                            "class B extends A { int b1; static Car s2; int b2; }\n"
                            "class P extends Base { void f() { probe = 1; } }\n"
                            "class Object { int c1; int c2; }\n"
                            "class D extends Object { int d1; static int ds; int d2; }\n";

const Probe kProbes[] = {
    {"LB;", "b2", 2 + 4 + 1, 0, "I"}, // Base's two, A's four, B's b1
    {"LB;", "b1", 2 + 4, 0, "I"},
    {"LD;", "d2", 3, 0, "I"}, // two of C, one of D; C is the root
    {"LD;", "ds", 0, 8, "I"},
    {"LB;", "s2", 1 + 1, 8, "LCar;"}, // statics apart: Base's one, A's s1
    {"LA;", "a2", 2 + 1, 0, "F"},
    {"LA;", "dup", 2 + 3, 0, "[I"}, // the later declaration
    {"LB;", "a1", 2, 0, "I"},       // through the superclass
    {"LB;", "base1", 0, 0, "I"},    // down into the loaded class
    {"LB;", "base2", 1, 0, "F"},
    {"LB;", "baseStatic", 0, 8, "I"},
    {"LB;", "missing", -1, 0, nullptr},
    {"LUnknown;", "a1", -1, 0, nullptr},
};

TEST(ScriptCompilerFields, UnitsFirstThenLoadedClassesWithSlotsCountedByKind) {
    WorkFolder folder;
    TestCompilerHost host;
    host.loaded.push_back(
        {"LBase;", "", {{"base1", 0, "I"}, {"baseStatic", 8, "I"}, {"base2", 0, "F"}}});
    ScriptCompiler compiler(&host);
    int checked = 0;
    host.onLoadedField = [&](ConstantPool* pool) {
        if (checked++ != 0) {
            return;
        }
        EXPECT_EQ(compiler.runningCount(), 1);
        for (const Probe& probe : kProbes) {
            int index = pool->addClass(pool->addUtf8(probe.className), -1);
            SCOPED_TRACE(std::string(probe.className) + " " + probe.field);
            EXPECT_EQ(compiler.fieldSlot(pool, index, probe.field), probe.slot);
            EXPECT_EQ(compiler.fieldFlags(pool, index, probe.field), probe.flags);
            const char* descriptor = compiler.fieldDescriptor(pool, index, probe.field);
            if (probe.descriptor == nullptr) {
                EXPECT_EQ(descriptor, nullptr);
            } else {
                ASSERT_NE(descriptor, nullptr);
                EXPECT_STREQ(descriptor, probe.descriptor);
            }
        }
    };
    compile_text(compiler, kSource);
    EXPECT_GT(checked, 0);
    EXPECT_EQ(compiler.runningCount(), 0);
    // Once the compilation ended, its classes are no longer visible.
    ConstantPool pool;
    EXPECT_EQ(compiler.fieldSlot(&pool, pool.addClass(pool.addUtf8("LB;"), -1), "b2"), -1);
}

} // namespace

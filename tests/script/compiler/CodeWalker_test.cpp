#include "script/compiler/CodeWalker.h"

#include "tests/script/compiler/CompilerFixture.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>

namespace {

// One method or initialiser of a compiled class, as a tree text, with the
// locals count of a method.
struct WalkCase {
    const char* source;
    const char* member; // method name, or field name when field is set
    bool field;
    const char* expected; // tree text
    int locals;           // -1 for a field initialiser
};

const WalkCase kWalkCases[] = {
    // this 0, parameters from the last to the first, then the locals.
    {"class C { void f(int a, int b) { int c; c = a; } }", "f", false,
     "BLOCK[LOCALS[LOCAL_DEF 3, TYPE_REF \"I\"], ASSIGN 0[LOCAL_REF 2, LOCAL_REF 3], RETURN, "
     "LOCAL_POP 3, LOCAL_POP 2, LOCAL_POP 1, LOCAL_POP 0, METHOD_EXIT, LOCAL_POP 3, LOCAL_POP 2, "
     "LOCAL_POP 1, LOCAL_POP 0]",
     4},
    // An inner block's slot is reused after it ends.
    {"class C { static void f() { int a; { int b; } int c; } }", "f", false,
     "BLOCK[LOCALS[LOCAL_DEF 0, TYPE_REF \"I\"], BLOCK[LOCALS[LOCAL_DEF 1, TYPE_REF \"I\"], "
     "LOCAL_POP 1], LOCALS[LOCAL_DEF 1, TYPE_REF \"I\"], RETURN, LOCAL_POP 1, LOCAL_POP 0, "
     "METHOD_EXIT, LOCAL_POP 1, LOCAL_POP 0]",
     2},
    // A break ends the loop body's locals first.
    {"class C { static void f(int x) { while (x) { int t; break; } } }", "f", false,
     "BLOCK[LOOP[LOCAL_REF 0, THEN[BLOCK[LOCALS[LOCAL_DEF 1, TYPE_REF \"I\"], LOCAL_POP 1, "
     "BREAK, LOCAL_POP 1], ELSE, BREAK], LOOP_END], RETURN, LOCAL_POP 0, METHOD_EXIT, "
     "LOCAL_POP 0]",
     2},
    // continue in a for loop: the init's local lives outside the loop.
    {"class C { static void f() { for (int i = 0; i < 3; i++) { int t; continue; } } }", "f", false,
     "BLOCK[BLOCK[LOCALS[LOCAL_DEF 0[OP 28[INT 0]], TYPE_REF \"I\"], LOOP[OP 11[LOCAL_REF 0, "
     "OP 28[INT 3]], THEN[BLOCK[LOCALS[LOCAL_DEF 1, TYPE_REF \"I\"], LOCAL_POP 1, CONTINUE, "
     "LOCAL_POP 1], ELSE, BREAK], CONTINUE_AT, BLOCK[OP 23[LOCAL_REF 0]], LOOP_END], "
     "LOCAL_POP 0], RETURN, METHOD_EXIT]",
     2},
    // void f() {}: an empty block, nothing added.
    {"class C { void f() {} }", "f", false, "BLOCK", 0},
    {"class C { int f() {} }", "f", false, "BLOCK", 0},
    // A field of class type: the next component is a field of that class.
    {"class Car { int z; } class C { Car y; int x; void f() { x = y.z; } }", "f", false,
     "BLOCK[ASSIGN 0[NAME[FIELD_REF(LC;.y), FIELD_REF(LCar;.z)], FIELD_REF(LC;.x)], RETURN, "
     "LOCAL_POP 0, METHOD_EXIT, LOCAL_POP 0]",
     1},
    // A local: its type is unknown, the rest waits for the run.
    {"class Car { int z; } class C { int x; void f(Car y) { x = y.z; } }", "f", false,
     "BLOCK[ASSIGN 0[NAME[LOCAL_REF 1, IDENT \"z\"], FIELD_REF(LC;.x)], RETURN, LOCAL_POP 1, "
     "LOCAL_POP 0, METHOD_EXIT, LOCAL_POP 1, LOCAL_POP 0]",
     2},
    // "this" is the local in slot 0.
    {"class C { int x; void f() { this.x = 1; } }", "f", false,
     "BLOCK[ASSIGN 0[OP 28[INT 1], FIELD_ACCESS \"x\"[LOCAL_REF 0]], RETURN, LOCAL_POP 0, "
     "METHOD_EXIT, LOCAL_POP 0]",
     1},
    // An unknown name stays as written.
    {"class C { static void f() { g = h.i; } }", "f", false,
     "BLOCK[ASSIGN 0[NAME(h.i), NAME(g)], RETURN, METHOD_EXIT]", 0},
    // The method name of a call is never a field or a local.
    {"class C { int size; int count() { int count = count(); return size(); } }", "count", false,
     "BLOCK[LOCALS[LOCAL_DEF 1[OP 27[ARGS, CALL_NAME[NAME(count)]]], TYPE_REF \"I\"], "
     "RETURN_VALUE[OP 27[ARGS, CALL_NAME[NAME(size)]]], LOCAL_POP 1, LOCAL_POP 0, METHOD_EXIT, "
     "LOCAL_POP 1, LOCAL_POP 0]",
     2},
    {"class Car { Car b; int size; } class C { Car a; void f() { a.b.size(); } }", "f", false,
     "BLOCK[OP 27[ARGS, CALL_NAME[NAME[FIELD_REF(LC;.a), FIELD_REF(LCar;.b), IDENT \"size\"]]], "
     "RETURN, LOCAL_POP 0, METHOD_EXIT, LOCAL_POP 0]",
     1},
    // A constructor's returns exit the constructor.
    {"class C { C(int a) { if (a) return; } }", "<init>", false,
     "BLOCK[IF[OP 27[ARGS, SUPER_CALL]], IF[LOCAL_REF 1, THEN[RETURN, LOCAL_POP 1, LOCAL_POP 0, "
     "CTOR_EXIT]], RETURN, LOCAL_POP 1, LOCAL_POP 0, CTOR_EXIT, LOCAL_POP 1, LOCAL_POP 0]",
     2},
    // Field initialisers: names are fields, whatever their form.
    {"class C { int a; int b = a; }", "b", true, "FIELD_REF(LC;.a)", -1},
    {"class C { int[] a; int b = a[1]; }", "b", true, "INDEX[IF[OP 28[INT 1]], FIELD_REF(LC;.a)]",
     -1},
    {"class C { C c; int b = (c).d; }", "b", true, "FIELD_ACCESS \"d\"[FIELD_REF(LC;.c)]", -1},
};

class CodeWalkerTest : public testing::TestWithParam<WalkCase> {
protected:
    WorkFolder folder;
    TestCompilerHost host;
    ScriptCompiler compiler{&host};
};

TEST_P(CodeWalkerTest, RewritesTheTree) {
    const WalkCase& row = GetParam();
    ReadClasses classes;
    // The class examined is the last one declared.
    std::string source = row.source;
    compile_text(compiler, source, "", nullptr, nullptr);
    std::string first = source.substr(source.find("class ") + 6);
    first = first.substr(0, first.find(' ')) + ".class";
    std::vector<std::uint8_t> bytes = read_file_bytes(first.c_str());
    ASSERT_GT(vm_read_class_chunks(bytes.data(), static_cast<int>(bytes.size()), classes), 0);
    int last = static_cast<int>(classes.classes.size()) - 1;
    if (row.field) {
        EXPECT_EQ(classes.initializer(last, row.member), row.expected);
    } else {
        EXPECT_EQ(classes.method(last, row.member), row.expected);
        ASSERT_NE(classes.methodEntry(last, row.member), nullptr);
        EXPECT_EQ(classes.methodEntry(last, row.member)->locals, row.locals);
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, CodeWalkerTest, testing::ValuesIn(kWalkCases));

struct FaultCase {
    const char* source;
    const char* message;
};

const FaultCase kFaultCases[] = {
    {"class C { void f() { break; } }", "!a lonely 'break' found"},
    {"class C { void f() { continue; } }", "!a lonely 'break' found"},
    {"class C { C() { if (a) return 1; } }", "!'return (expr)' statement in constructor"},
    {"class C { void f() { return 1; } }", "!void method returning a value"},
    {"class C { int f() { return; } }", "!method not returning a value"},
    {"class C { int f() { if (a) return 1; } }", "!missing 'return (expr)'"},
    {"class C { void f() { int a; int a; } }", "!compiler: local name already exists"},
    {"class C { void f(int a) { int a; } }", "!compiler: local name already exists"},
    {"class C { void f(int a, int a) { a = 1; } }", "!compiler: parameter name already exists"},
    {"class C { void f() { boolean b; } }",
     "!JavaMachine::getTypeName: unknown type encountered 1"},
};

class CodeWalkerFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(CodeWalkerFaultTest, EndsTheProgram) {
    const FaultCase& row = GetParam();
    EXPECT_VM_FATAL(
        {
            WorkFolder folder("walk_fault");
            TestCompilerHost host;
            ScriptCompiler compiler(&host);
            compile_text(compiler, row.source);
        },
        row.message);
}

INSTANTIATE_TEST_SUITE_P(Faults, CodeWalkerFaultTest, testing::ValuesIn(kFaultCases));

} // namespace

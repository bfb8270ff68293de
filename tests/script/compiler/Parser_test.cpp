/*
 * Checks which trees the parser builds, which errors it reports and how its stacks grow. Most
 * tests walk a table of sources and compare each result with the expected text, message or line.
 * They go through ParserTest::parse, which writes the source to a file, runs yyparse on it and
 * keeps the tree in root for the other helpers to read. The constant pool is shared by the parses
 * of one test, whereas the parser's stacks live outside the fixture and carry over from one parse
 * to the next.
 */
#include "script/compiler/Parser.h"

#include "script/compiler/ATree.h"
#include "script/compiler/ParserStack.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/PoolEntry.h"
#include "tests/script/compiler/ScriptSource.h"
#include "tests/script/compiler/TreeText.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class ParserTest : public testing::Test {
protected:
    // Runs before the members are destroyed, so the tree goes while the pool its nodes refer to
    // still exists.
    ~ParserTest() override { delete root; }

    // Parses text as the file name; the result of yyparse. The tree (or
    // none) is kept in root.
    int parse(const std::string& text, const char* name = "in.java") {
        // A test may parse many times; the previous tree is dropped first, and root is cleared so
        // that it never points at a deleted tree while the parser runs.
        delete root;
        root = nullptr;
        write_source(name, text);
        int handle = start_source(name, &pool);
        int result = yyparse();
        // Closed whatever the result, since a parse that fails can stop in the middle of the file.
        sys_file_close(handle);
        // Taken after a failure as well; root is then null.
        root = vm_parser_take_root();
        return result;
    }

    // The text of the whole tree of a source file.
    std::string unit(const std::string& text) {
        // ASSERT_EQ cannot be used here because it needs a function that returns void.
        EXPECT_EQ(parse(text), 0) << text;
        return tree_text(root, &pool);
    }

    // The statements of a method body holding text, each as a tree, joined
    // by "; ".
    std::string statements(const std::string& text) {
        if (parse("class A { void m() { " + text + " } }") != 0) {
            return "(syntax error)";
        }
        ATree* block = body();
        std::string out;
        // Only the direct children of the block are joined; nested statements appear inside their
        // parent's text. An empty body gives an empty string.
        for (ATree* node = block != nullptr ? block->firstChild() : nullptr; node != nullptr;
             node = node->nextSibling()) {
            out += (out.empty() ? "" : "; ") + tree_text(node, &pool);
        }
        return out;
    }

    // Goes from the unit to its types, to the first type and to that type's first method. It needs
    // a successful parse whose first type has a method with a body; otherwise a null pointer is
    // followed.
    ATree* body() {
        ATree* types = root->findChild(JT_TYPES);
        ATree* method = types->firstChild()->findChild(JT_METHOD);
        return method->findChild(JT_BLOCK);
    }

    // Members are built in this order and destroyed in reverse, so the folder is there before the
    // channels and the pool and outlasts them.
    WorkFolder folder{test_folder_name()};
    CompilerChannels channels;
    ConstantPool pool;
    ATree* root = nullptr;
};

// A node's children stand in brackets after it, in order, and the number after OP or ASSIGN tells
// its kind.
struct ShapeRow {
    const char* source;
    const char* tree;
};

// An assignment holds its value first and its target second, so "a = b = c;" has c innermost. An
// else goes to the nearest if. A loop with a condition leaves through ELSE, BREAK, while "for
// (;;)" has no test at all. In a for loop CONTINUE_AT appears only if there is a step to run, and
// in a do loop it stands before the condition. The long "a || b && c" row goes through the binary
// operators from loosest to tightest, so each one nests inside the one before; "a - b - c" instead
// nests to the left.
const ShapeRow statementRows[] = {
    {"if (a) if (b) x = 1; else x = 2;",
     "IF[NAME(a), THEN[IF[NAME(b), THEN[ASSIGN 0[OP 28[INT 1], NAME(x)], ELSE, ASSIGN 0[OP "
     "28[INT 2], NAME(x)]]]]]"},
    {"if (a) { } else ;", "IF[NAME(a), THEN[BLOCK, ELSE, EMPTY]]"},
    {"a = b = c;", "ASSIGN 0[OP 29[ASSIGN 0[NAME(c), NAME(b)]], NAME(a)]"},
    {"y = x - -1;", "ASSIGN 0[OP 15[NAME(x), OP 22[OP 28[INT 1]]], NAME(y)]"},
    {"y = +x;", "ASSIGN 0[NAME(x), NAME(y)]"},
    {"x = -2147483648;", "ASSIGN 0[OP 22[OP 28[INT -2147483648]], NAME(x)]"},
    {"int a[] = {1, 2};", "LOCALS[VAR \"a\", TYPE 2]"},
    {"int[][] b; float c; boolean d;",
     "LOCALS[VAR \"b\", TYPE 2[DIMS 2]]; LOCALS[VAR \"c\", TYPE 3]; LOCALS[VAR \"d\", TYPE 1]"},
    {"Foo.Bar c = d, e; Foo[] f;",
     "LOCALS[VAR \"c\"[NAME(d)], VAR \"e\", TYPE 4[NAME(Foo.Bar)]]; LOCALS[VAR \"f\", TYPE "
     "4[NAME(Foo), DIMS 1]]"},
    {"x = new int[3][];",
     "ASSIGN 0[OP 32[OP 28[INT 3], EXTRA_DIMS 1, OP 31[TYPE 2[DIMS 2]]], NAME(x)]"},
    {"x = new Car[n][2];",
     "ASSIGN 0[OP 32[NAME(n), OP 28[INT 2], OP 31[TYPE 5[NAME(Car), DIMS 2]]], NAME(x)]"},
    {"while (a) b();",
     "LOOP[NAME(a), THEN[OP 27[ARGS, CALL_NAME[NAME(b)]], ELSE, BREAK], LOOP_END]"},
    {"do i++; while (a);",
     "LOOP[OP 23[NAME(i)], CONTINUE_AT, NAME(a), THEN[LOOP_END, ELSE, BREAK]]"},
    {"for (int i = 0; i < n; i++) f();",
     "BLOCK[LOCALS[VAR \"i\"[OP 28[INT 0]], TYPE 2], LOOP[OP 11[NAME(i), NAME(n)], THEN[OP "
     "27[ARGS, CALL_NAME[NAME(f)]], ELSE, BREAK], CONTINUE_AT, BLOCK[OP 23[NAME(i)]], LOOP_END]]"},
    {"for (i = 0, j = 1; ; i++, --j) ;",
     "BLOCK[BLOCK[ASSIGN 0[OP 28[INT 0], NAME(i)], ASSIGN 0[OP 28[INT 1], NAME(j)]], LOOP[EMPTY, "
     "CONTINUE_AT, BLOCK[OP 23[NAME(i)], OP 26[NAME(j)]], LOOP_END]]"},
    {"for (;;) break;", "BLOCK[LOOP[BREAK, LOOP_END]]"},
    {"for (; a; ) continue;", "BLOCK[LOOP[NAME(a), THEN[CONTINUE, ELSE, BREAK], LOOP_END]]"},
    {"f(x, 2);", "OP 27[ARGS[NAME(x), OP 28[INT 2]], CALL_NAME[NAME(f)]]"},
    {"p.q.m(1);", "OP 27[ARGS[OP 28[INT 1]], CALL_NAME[NAME(p.q.m)]]"},
    {"g().m();", "OP 27[ARGS, OP 27[ARGS, CALL_NAME[NAME(g)]], METHOD_NAME \"m\"]"},
    {"super.m(a);", "OP 27[ARGS[NAME(a)], SUPER_METHOD_NAME \"m\"]"},
    {"this.m();", "OP 27[ARGS, NAME(this), METHOD_NAME \"m\"]"},
    {"new Car(1);", "OP 30[TYPE 5[NAME(Car)], ARGS[OP 28[INT 1]], NEW_INIT[TYPE 5[NAME(Car)]]]"},
    {"x = this;", "ASSIGN 0[NAME(this), NAME(x)]"},
    {"this.a = super.b;", "ASSIGN 0[FIELD_ACCESS \"b\", FIELD_ACCESS \"a\"[NAME(this)]]"},
    {"a.b[i + 1] = 2;",
     "ASSIGN 0[OP 28[INT 2], INDEX[IF[OP 16[NAME(i), OP 28[INT 1]]], NAME(a.b)]]"},
    {"return; return a ? b : c;", "RETURN; RETURN_VALUE[OP 0[NAME(a), NAME(b), NAME(c)]]"},
    {"x += (a) + b; x >>>= 1; x |= 2;",
     "ASSIGN 4[OP 16[NAME(a), NAME(b)], NAME(x)]; ASSIGN 8[OP 28[INT 1], NAME(x)]; ASSIGN 11[OP "
     "28[INT 2], NAME(x)]"},
    {"{ } ; { i++; }", "BLOCK; EMPTY; BLOCK[OP 23[NAME(i)]]"},
    {"break lab; continue lab; break; continue;", "BREAK; CONTINUE; BREAK; CONTINUE"},
    {"i++; --j; ++k; j--;", "OP 23[NAME(i)]; OP 26[NAME(j)]; OP 25[NAME(k)]; OP 24[NAME(j)]"},
    {"x = a || b && c | d ^ e & f == g < h << i + j * k;",
     "ASSIGN 0[OP 1[NAME(a), OP 2[NAME(b), OP 3[NAME(c), OP 4[NAME(d), OP 5[NAME(e), OP 7[NAME(f), "
     "OP 11[NAME(g), OP 14[NAME(h), OP 16[NAME(i), OP 19[NAME(j), NAME(k)]]]]]]]]]], NAME(x)]"},
    {"x = a - b - c / d % e;",
     "ASSIGN 0[OP 15[OP 15[NAME(a), NAME(b)], OP 17[OP 18[NAME(c), NAME(d)], NAME(e)]], NAME(x)]"},
    {"x = !a != ~b >= c; y = a > b <= c >> d >>> e;",
     "ASSIGN 0[OP 6[OP 21[NAME(a)], OP 8[OP 20[NAME(b)], NAME(c)]], NAME(x)]; ASSIGN 0[OP 9[OP "
     "10[NAME(a), NAME(b)], OP 12[OP 13[NAME(c), NAME(d)], NAME(e)]], NAME(y)]"},
    {"x = a instanceof Car;", "ASSIGN 0[OP 33[NAME(a), TYPE 4[NAME(Car)]], NAME(x)]"},
    {"x = a ? b : c ? d : e;",
     "ASSIGN 0[OP 0[NAME(a), NAME(b), OP 0[NAME(c), NAME(d), NAME(e)]], NAME(x)]"},
    {"x = \"s\" + 1.5f + true + null;",
     "ASSIGN 0[OP 16[OP 16[OP 16[OP 28[STRING \"s\"], OP 28[FLOAT 1.5]], OP 28[BOOL 1]], OP "
     "28[NULL]], NAME(x)]"},
    {"x = (y = 2);", "ASSIGN 0[OP 29[ASSIGN 0[OP 28[INT 2], NAME(y)]], NAME(x)]"},
};

TEST_F(ParserTest, StatementShapes) {
    for (const ShapeRow& row : statementRows) {
        // EXPECT lets the remaining rows run after a mismatch, and the source printed with it
        // tells which row failed.
        EXPECT_EQ(statements(row.source), row.tree) << row.source;
    }
}

// IMPORTS is there even for an empty source, while TYPES needs at least a type or a lone
// semicolon. Modifiers add up as bits: public alone is 1, and public final is 33. An interface
// leaves nothing but its MODIFIERS node, and the implements and throws lists leave no trace. A
// constructor that does not begin with this(...) or super(...) gets a SUPER_CALL without arguments
// in front of its body, even when it has no body.
const ShapeRow unitRows[] = {
    {"import a.b.C;", "UNIT[IMPORTS[IMPORT[CLASS_NAME[IDENT \"a\", IDENT \"b\", IDENT \"C\"]]]]"},
    {"import a.b.*; import pkg:C; import pkg:path.*; import pkg:*;",
     "UNIT[IMPORTS[IMPORT_ALL[CLASS_NAME[IDENT \"a\", IDENT \"b\"]], IMPORT[PACKAGE_NAME[IDENT "
     "\"pkg\"], CLASS_NAME[IDENT \"C\"]], IMPORT_ALL[PACKAGE_NAME[IDENT \"pkg\"], CLASS_NAME[IDENT "
     "\"path\"]], IMPORT_ALL[PACKAGE_NAME[IDENT \"pkg\"]]]]"},
    {"", "UNIT[IMPORTS]"},
    {"package p.q; ;", "UNIT[NAME(p.q), IMPORTS, TYPES]"},
    {"public final class A extends B implements I, J { }",
     "UNIT[IMPORTS, TYPES[CLASS \"A\"[MODIFIERS 33, TYPE 5[NAME(B)]]]]"},
    {"interface I extends J, K { int X = 1; void m(); } class A { }",
     "UNIT[IMPORTS, TYPES[MODIFIERS 0, CLASS \"A\"[MODIFIERS 0]]]"},
    {"class A { static private int f = 1, g[]; protected abstract native transient volatile "
     "synchronized Foo h; }",
     "UNIT[IMPORTS, TYPES[CLASS \"A\"[FIELDS[VAR \"f\"[OP 28[INT 1]], VAR \"g\", MODIFIERS 12, "
     "TYPE "
     "2], FIELDS[VAR \"h\", MODIFIERS 978, TYPE 4[NAME(Foo)]], MODIFIERS 0]]]"},
    {"class A { void m(int a, Foo b[], float[] c) ; public float n() throws E, F { return 1; } }",
     "UNIT[IMPORTS, TYPES[CLASS \"A\"[METHOD \"m\"[PARAMS[VAR \"a\"[TYPE 2], VAR \"b\"[TYPE "
     "4[NAME(Foo)]], VAR \"c\"[TYPE 3[DIMS 1]]], MODIFIERS 0, TYPE 7, BLOCK], METHOD \"n\"[PARAMS, "
     "MODIFIERS 1, TYPE 3, BLOCK[RETURN_VALUE[OP 28[INT 1]]]], MODIFIERS 0]]]"},
    {"class A { A() { } A(int a) { this(a, 1); x = a; } A(float b) { super(); } A(Foo c) { f(); } "
     "A(int d, int e) ; }",
     "UNIT[IMPORTS, TYPES[CLASS \"A\"[CONSTRUCTOR \"A\"[PARAMS, MODIFIERS 0, BLOCK[IF[OP 27[ARGS, "
     "SUPER_CALL]]]], CONSTRUCTOR \"A\"[PARAMS[VAR \"a\"[TYPE 2]], MODIFIERS 0, BLOCK[IF[OP "
     "27[ARGS[NAME(a), OP 28[INT 1]], THIS_CALL]], ASSIGN 0[NAME(a), NAME(x)]]], CONSTRUCTOR "
     "\"A\"[PARAMS[VAR \"b\"[TYPE 3]], MODIFIERS 0, BLOCK[IF[OP 27[ARGS, SUPER_CALL]]]], "
     "CONSTRUCTOR \"A\"[PARAMS[VAR \"c\"[TYPE 4[NAME(Foo)]]], MODIFIERS 0, BLOCK[IF[OP 27[ARGS, "
     "SUPER_CALL]], OP 27[ARGS, CALL_NAME[NAME(f)]]]], CONSTRUCTOR \"A\"[PARAMS[VAR \"d\"[TYPE 2], "
     "VAR \"e\"[TYPE 2]], MODIFIERS 0, BLOCK[IF[OP 27[ARGS, SUPER_CALL]]]], MODIFIERS 0]]]"},
    {"class A { static { x = 1; } static { } } class B { }",
     "UNIT[IMPORTS, TYPES[CLASS \"A\"[STATIC_INIT[ASSIGN 0[OP 28[INT 1], NAME(x)]], STATIC_INIT, "
     "MODIFIERS 0], CLASS \"B\"[MODIFIERS 0]]]"},
};

TEST_F(ParserTest, UnitShapes) {
    for (const ShapeRow& row : unitRows) {
        EXPECT_EQ(unit(row.source), row.tree) << row.source;
    }
}

// A character literal names an Integer constant of the code as a signed byte;
// a resource literal a CPN_RESREF of the package file name and the number.
TEST_F(ParserTest, CharacterAndResourceLiteralsNameTheirConstants) {
    std::string tree = statements("x = 'a'; y = '\\xff';");
    // The pool index is not fixed, so it is worked out: reading "x = 'a'" enters the name x and
    // then the constant, which lands one index further on. This relies on x and y being new to the
    // pool.
    EXPECT_EQ(tree, "ASSIGN 0[OP 28[CHAR " + std::to_string(pool.findUtf8("x") + 1) +
                        "], NAME(x)]; ASSIGN 0[OP 28[CHAR " +
                        std::to_string(pool.findUtf8("y") + 1) + "], NAME(y)]");
    // From the assignment to its value and on to the literal node, whose payload is the index of
    // its constant.
    ATree* first = body()->firstChild()->firstChild()->firstChild();
    EXPECT_EQ(pool.getEntry(first->getPayload())->tag, CPN_INTEGER);
    EXPECT_EQ(pool.getEntry(first->getPayload())->a, 97);
    ATree* second = body()->firstChild()->nextSibling()->firstChild()->firstChild();
    // 0xff is 255 unsigned, which as a signed byte is 255 - 256 = -1.
    EXPECT_EQ(pool.getEntry(second->getPayload())->a, -1);

    struct ResourceRow {
        const char* literal;
        const char* package;
        int number;
    };
    // Dots in the package become backslashes and ".rpk" is added. The number may be decimal or
    // hexadecimal (0x10 is 16), the suffix may be r or R, and spaces around the colon are allowed.
    const ResourceRow rows[] = {{"a.b:12r", "a\\b.rpk", 12}, {"sys : 0x10R", "sys.rpk", 16}};
    for (const ResourceRow& row : rows) {
        // The first 23 characters end right after RESOURCE, which leaves out the pool index that
        // follows. It has to be an ASSERT, since the lines below walk the tree.
        ASSERT_EQ(statements(std::string("x = ") + row.literal + ";").substr(0, 23),
                  "ASSIGN 0[OP 28[RESOURCE")
            << row.literal;
        ATree* resource = body()->firstChild()->firstChild()->firstChild();
        ASSERT_EQ(resource->getType(), JT_RESOURCE);
        const PoolEntry* entry = pool.getEntry(resource->getPayload());
        // Checked first because the meaning of a and b depends on the tag: here a is the number
        // and b the index of the package's text.
        ASSERT_EQ(entry->tag, CPN_RESREF);
        EXPECT_STREQ(pool.getUtf8(entry->b), row.package);
        EXPECT_EQ(entry->a, row.number);
    }
}

TEST_F(ParserTest, EveryNodeKeepsTheLineItWasMadeOn) {
    ASSERT_EQ(parse("class A {\n void m() {\n  x = 1;\n\n  y =\n 2;\n }\n}\n"), 0);
    ATree* first = body()->firstChild();
    EXPECT_EQ(first->getLine(), 3);
    EXPECT_EQ(first->nextSibling()->getLine(), 6);
    EXPECT_EQ(first->nextSibling()->findChild(JT_OP)->findChild(JT_INT)->getLine(), 6);
}

struct FatalRow {
    const char* statement;
    const char* message;
};

// These forms are recognised and then refused with a message of their own, unlike the plain syntax
// errors in syntaxRows. Indexing works on a name, as "a.b[i + 1]" in statementRows shows, but not
// on a call, a field of this, a parenthesised name or another index. "(Foo) y" counts as a cast,
// whereas "(a) + b" is an ordinary sum.
const FatalRow fatalRows[] = {
    {"a: x = 1;", "!labeled statements not supported yet!"},
    {"switch (x) { case 1: y = 2; default: }", "!switch statements not supported yet!"},
    {"throw x;", "!throw statements not supported yet!"},
    {"synchronized (x) { y(); }", "!synchonized statements not supported yet!"},
    {"try { } catch (E e) { }", "!catch statements not supported yet!"},
    {"try { } catch (E e) { } finally { }", "!catch statements not supported yet!"},
    {"try { } finally { }", "!finally statements not supported yet!"},
    {"x = (int) y;", "!cast expressions not supported yet"},
    {"x = (Foo) y;", "!cast expressions not supported yet"},
    {"x = (int[]) y;", "!cast expressions not supported yet"},
    {"x = (Foo[]) y;", "!cast expressions not supported yet"},
    {"x = f()[i];", "!array access on an expression not supported yet"},
    {"x = this.a[i];", "!array access on an expression not supported yet"},
    {"x = x[i][j];", "!array access on an expression not supported yet"},
    {"x = (a)[i];", "!array access on an expression not supported yet"},
    {"f()[i] = 1;", "!array access on an expression not supported yet"},
};

TEST_F(ParserTest, RejectedConstructsEndTheProgram) {
    for (const FatalRow& row : fatalRows) {
        // The tree text is not compared with anything; the parse is expected to end before there
        // is one.
        EXPECT_VM_FATAL(statements(row.statement), row.message) << row.statement;
    }
}

struct SyntaxRow {
    const char* source;
    // The line named in the message, counted from 1.
    int line;
};

const SyntaxRow syntaxRows[] = {
    {"class A {\n void m() {\n  x--1;\n }\n}", 3},
    {"class A { int }", 1},
    {"class {\n}", 1},
    {"import a.b\nclass A { }", 2},
    {"class A { void m() { x = ; } }", 1},
    {"class A { void m() {\n x = a ? b;\n} }", 2},
    {"class A { void m() { x = new int[]; } }", 1},
    {"class A { void m() { this(); } }", 1},
    {"class A { void m() { x = 1 } }", 1},
    {"class A { void m() { f(a, (b + c); } }", 1},
    {"class A { void m() { for (int i = 0; i < 1) { } } }", 1},
    {"class A {\n void m() {\n  x = a.b : 12r;\n  y = q ? a : 12r;\n }\n}", 4},
    {"class A { void m() { if (a) { b(); } else } }", 1},
    {"class A {", 1},
};

// A syntax error is written to both channels and leaves no tree; the nodes
// built so far are deleted (the sanitizer build checks for leaks).
TEST_F(ParserTest, SyntaxErrorsLeaveNoTree) {
    for (const SyntaxRow& row : syntaxRows) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(row.source), 1) << row.source;
        std::string line = "syntax error @ line " + std::to_string(row.line);
        // The message is expected twice because both channels write it here; only the first copy
        // has the prefix, and no line break separates them.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "VirtualMachine: " + line + line)
            << row.source;
        EXPECT_EQ(root, nullptr);
        // The parser must not hold on to a tree either, or the next parse could start with a stale
        // one.
        EXPECT_EQ(vm_parser_root(), nullptr);
    }
}

// Two parses in a row read their own files, even when the first stopped in
// the middle of its file.
TEST_F(ParserTest, EachParseReadsItsOwnFile) {
    testing::internal::CaptureStderr();
    // The error comes at the first closing brace, so "class Rest { }" is still unread. Input left
    // over from here would turn up in the second parse.
    EXPECT_EQ(parse("class A { int } class Rest { }", "first.java"), 1);
    // Ends the capture; the text itself is checked in SyntaxErrorsLeaveNoTree.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(parse("class B { }", "second.java"), 0);
    EXPECT_EQ(tree_text(root, &pool), "UNIT[IMPORTS, TYPES[CLASS \"B\"[MODIFIERS 0]]]");
    EXPECT_EQ(parse("class C { }", "third.java"), 0);
    EXPECT_EQ(tree_text(root, &pool), "UNIT[IMPORTS, TYPES[CLASS \"C\"[MODIFIERS 0]]]");
}

std::string nested_parentheses(int depth) {
    return "class A {\n int x = " + std::string(depth, '(') + "1" + std::string(depth, ')') +
           ";\n}\n";
}

// The stacks start at 500 entries, grow by half up to 10000 and are kept; a
// source nested deeper fails cleanly and the next one parses.
TEST_F(ParserTest, StacksGrowByHalfUpToTheirLimit) {
    // Earlier tests may have left stacks behind, so they are released to start from a known state.
    vm_parser_release_stacks();
    EXPECT_EQ(vm_parser_stack_depth(), 0);
    ASSERT_EQ(parse("class A { int x = 1; }"), 0);
    EXPECT_EQ(vm_parser_stack_depth(), 500);
    ASSERT_EQ(parse(nested_parentheses(1000)), 0);
    // 1000 open parentheses do not fit in 500 or 750 entries, so the stacks grow twice: 500, 750,
    // 1125.
    EXPECT_EQ(vm_parser_stack_depth(), 1125);
    // Leads through the class, its field group and the variable to the value. The parentheses
    // leave no nodes, so only the constant is found there.
    ATree* value =
        root->findChild(JT_TYPES)->firstChild()->firstChild()->firstChild()->firstChild();
    EXPECT_EQ(tree_text(value, &pool), "OP 28[INT 1]");

    // Growing by half from 1125 would pass 10000 at the sixth step, so the size is cut to the
    // limit. A depth of 9900 leaves a little room for the entries around the expression.
    ASSERT_EQ(parse(nested_parentheses(9900)), 0);
    EXPECT_EQ(vm_parser_stack_depth(), 10000);

    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(nested_parentheses(20000)), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VirtualMachine: yacc stack overflow @ line 2yacc stack overflow @ line 2");
    EXPECT_EQ(root, nullptr);
    // A failed parse keeps the enlarged stacks.
    EXPECT_EQ(vm_parser_stack_depth(), 10000);

    // Parses once on the full-size stacks right after the overflow, to show that nothing of the
    // failed parse remains. Only the release below brings the size back to 500.
    ASSERT_EQ(parse("class B { }"), 0);
    vm_parser_release_stacks();
    EXPECT_EQ(vm_parser_stack_depth(), 0);
    ASSERT_EQ(parse("class C { }"), 0);
    EXPECT_EQ(vm_parser_stack_depth(), 500);
}

// A left-associative chain reduces as it goes: the stack stays shallow while
// the tree is as deep as the chain is long.
TEST_F(ParserTest, LongChainsKeepTheStackShallow) {
    std::string chain = "1";
    for (int i = 1; i < 100000; ++i) {
        // Each round adds one operator, so 99999 additions join 100000 ones.
        chain += "+1";
    }
    ASSERT_EQ(parse("class A { int x = " + chain + "; }"), 0);
    // Holds only if no earlier parse has left larger stacks; StacksGrowByHalfUpToTheirLimit ends
    // with them back at 500.
    EXPECT_EQ(vm_parser_stack_depth(), 500);
    ATree* node = root->findChild(JT_TYPES)->firstChild()->firstChild()->firstChild()->firstChild();
    int adds = 0;
    // The first child of an addition is the whole sum to its left, so the walk goes down one
    // addition at a time. The innermost 1 is an OP node too, so it is the payload test that stops
    // the loop there.
    while (node->getType() == JT_OP && node->getPayload() == JT_OP_ADD) {
        ++adds;
        node = node->firstChild();
    }
    EXPECT_EQ(adds, 99999);
    EXPECT_EQ(tree_text(node, &pool), "OP 28[INT 1]");
}

} // namespace

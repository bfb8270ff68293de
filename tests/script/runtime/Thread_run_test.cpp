/*
 * Runs the interpreter on two kinds of input: syntax trees written out as text, and classes
 * compiled from source by the machine itself. The first fixture wraps a tree in a static Main.run
 * and calls it; the second saves a source, compiles it, loads the class file and calls into it.
 * Both observe results through the returned int, through the trace native, which logs its argument
 * in run_trace(), and through fatal messages. The natives must be registered before a call reaches
 * them, and the log is cleared in SetUp.
 */
#include "script/runtime/Thread.h"

#include "platform/sys_blocks.h"
#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "script/runtime/CallFrame.h"
#include "tests/script/script_run.h"

#include <string>

namespace {

const int kStatic = 0x08;
const int kNative = 0x40;

// The small builders below return pieces of tree text that nest: returns(lit(2)) gives
// RETURN_VALUE(OP:28(INT:2)), METHOD_EXIT.
std::string lit(int n) {
    return "OP:28(INT:" + std::to_string(n) + ")";
}

std::string call(const std::string& name, const std::string& arguments = "") {
    return "OP:27(ARGS(" + arguments + "), CALL_NAME(NAME(IDENT\"" + name + "\")))";
}

std::string trace(const std::string& argument) {
    return "OP:27(ARGS(" + argument + "), CALL_NAME(NAME(IDENT\"Main\", IDENT\"trace\")))";
}

// METHOD_EXIT follows the return because it closes the method's block, also in bodies that leave
// earlier.
std::string returns(const std::string& expression) {
    return "RETURN_VALUE(" + expression + "), METHOD_EXIT";
}

std::string int_locals(const std::string& defs) {
    return "LOCALS(" + defs + ", TYPE_REF\"I\")";
}

// Lets a script report how many values lie on its thread's stack. A body that leaves nothing
// behind reads 0, so the argument count of this very call is gone by then as well.
std::intptr_t native_depth(CallInfo* info) {
    return info->thread->stackCount();
}

class ThreadRunTest : public RunTest {
public:
    void SetUp() override {
        RunTest::SetUp();
        run_trace().clear();
        machine->addNative("LMain;", "trace", "(I)I", native_trace);
        machine->addNative("LMain;", "depth", "()I", native_depth);
    }

    // Main with the natives and one static int method run() of the body.
    int runBody(const std::string& body, std::vector<CodeClass> more = {}) {
        // Extra classes named Main are merged into this one, which lets a test add methods and
        // fields beside run(); their superclass entry is ignored and may be null.
        CodeClass main{"Main", "Object", {}, {}};
        main.methods = {{kStatic | kNative, "trace", "(I)I"},
                        {kStatic | kNative, "depth", "()I"},
                        {kStatic, "run", "()I", nullptr, 4}};
        // The method entry holds a bare pointer into this string, so the string has to stay alive
        // and unchanged until the classes are loaded.
        std::string text = "BLOCK(" + body + ")";
        // Index 2 is run() in the list above; merged methods are appended behind it, so the index
        // holds.
        main.methods[2].body = text.c_str();
        for (CodeClass& extra : more) {
            if (std::string(extra.name) == "Main") {
                for (CodeMethod& method : extra.methods) {
                    main.methods.push_back(method);
                }
                for (CodeField& field : extra.fields) {
                    main.fields.push_back(field);
                }
            }
        }
        std::vector<CodeClass> classes;
        // The other classes keep the order the test gave them, with Main behind them, so a test
        // that lists a superclass first has it loaded in that order.
        for (CodeClass& extra : more) {
            if (std::string(extra.name) != "Main") {
                classes.push_back(extra);
            }
        }
        classes.push_back(main);
        loadCode(classes);
        return callInt("Main", "run");
    }
};

struct Program {
    const char* what;
    std::string body;
    int expected;
};

TEST_F(ThreadRunTest, StatementsAndExpressionsGiveTheirValues) {
    // Assignments name the value first and the target second. Some results worked out: j = i++
    // from 5 gives j 5 and i 6, so j * 10 + i is 56; the for loop adds 0, 2 and 3 because continue
    // skips 1 but still reaches the update; 33 & 31 is 1, and 0xFFFFFFF8 shifted right by one with
    // a zero filled in is 0x7FFFFFFC; instanceof gives 1 for the Box and 0 for null, so 1 * 10 + 0
    // is 10.
    const Program programs[] = {
        {"x = y = 3 in a block",
         int_locals("LOCAL_DEF:0, LOCAL_DEF:1") + ", ASSIGN:0(OP:29(ASSIGN:0(" + lit(3) +
             ", LOCAL_REF:1)), LOCAL_REF:0), " + returns("OP:16(LOCAL_REF:0, LOCAL_REF:1)"),
         6},
        {"j = i++ stores the old value",
         int_locals("LOCAL_DEF:0(" + lit(5) + "), LOCAL_DEF:1") +
             ", ASSIGN:0(OP:23(LOCAL_REF:0), LOCAL_REF:1), " +
             returns("OP:16(OP:19(LOCAL_REF:1, " + lit(10) + "), LOCAL_REF:0)"),
         56},
        {"while (i < 3) i++",
         int_locals("LOCAL_DEF:0(" + lit(0) + ")") + ", LOOP(OP:11(LOCAL_REF:0, " + lit(3) +
             "), THEN(OP:23(LOCAL_REF:0), ELSE, BREAK), LOOP_END), " + returns("LOCAL_REF:0"),
         3},
        {"for with continue resumes at the update",
         int_locals("LOCAL_DEF:0(" + lit(0) + "), LOCAL_DEF:1(" + lit(0) + ")") +
             ", BLOCK(LOOP(OP:11(LOCAL_REF:0, " + lit(4) + "), THEN(BLOCK(IF(OP:7(LOCAL_REF:0, " +
             lit(1) +
             "), THEN(CONTINUE)), ASSIGN:4(LOCAL_REF:0, LOCAL_REF:1)), ELSE, BREAK), "
             "CONTINUE_AT, BLOCK(OP:23(LOCAL_REF:0)), LOOP_END)), " +
             returns("LOCAL_REF:1"),
         5},
        {"break inside an if leaves the loop",
         int_locals("LOCAL_DEF:0(" + lit(0) + ")") + ", LOOP(" + lit(1) +
             ", THEN(BLOCK(IF(OP:10(LOCAL_REF:0, " + lit(6) +
             "), THEN(BREAK)), OP:25(LOCAL_REF:0)), ELSE, BREAK), LOOP_END), " +
             returns("LOCAL_REF:0"),
         7},
        {"if else takes the false part",
         "IF(" + lit(0) + ", THEN(" + returns(lit(1)) + ", ELSE, " + returns(lit(2)) + "))", 2},
        {">>> shifts in zeros by count & 31", returns("OP:12(" + lit(-8) + ", " + lit(33) + ")"),
         0x7FFFFFFC},
        {"do ++n while leaves nothing on the stack",
         int_locals("LOCAL_DEF:0(" + lit(0) + ")") +
             ", LOOP(OP:25(LOCAL_REF:0), CONTINUE_AT, OP:11(LOCAL_REF:0, " + lit(5) +
             "), THEN(LOOP_END, ELSE, BREAK)), " + returns(call("depth")),
         0},
        {"a test-less for drops its body's values",
         int_locals("LOCAL_DEF:0(" + lit(0) + ")") + ", BLOCK(LOOP(" + call("depth") +
             ", IF(OP:8(OP:25(LOCAL_REF:0), " + lit(50) + "), THEN(BREAK)), LOOP_END)), " +
             returns(call("depth")),
         0},
        {"a void call as a statement discards its int 0",
         call("nothing") + ", " + call("nothing") + ", " + returns(call("depth")), 0},
        {"instanceof of a subclass and of null",
         returns("OP:16(OP:19(OP:33(OP:30(TYPE_REF\"LBox;\", ARGS, NEW_INIT), "
                 "TYPE_REF\"LObject;\"), " +
                 lit(10) + "), OP:33(OP:28(NULL), TYPE_REF\"LObject;\"))"),
         10},
        {"new Box(7).v: the constructor ran",
         returns("FIELD_ACCESS\"v\"(OP:30(TYPE_REF\"LBox;\", ARGS(" + lit(7) + "), NEW_INIT))"), 7},
        {"list.size() with a field size calls the method",
         "LOCALS(LOCAL_DEF:0(OP:30(TYPE_REF\"LBox;\", ARGS(" + lit(1) +
             "), NEW_INIT)), TYPE_REF\"LBox;\"), " +
             returns("OP:27(ARGS, CALL_NAME(NAME(LOCAL_REF:0, IDENT\"size\")))"),
         70},
    };
    for (const Program& program : programs) {
        SCOPED_TRACE(program.what);
        // Each program gets a fresh machine.
        TearDown();
        // The framework has already called SetUp once and will call TearDown once after the last
        // program, so tearing down first and setting up second keeps the pairs matched.
        SetUp();
        // Box has a field and a method both called size. The field is never assigned, so the 70
        // can come from the method alone.
        CodeClass box{"Box", "Object", {{0, "v", "I"}, {0, "size", "I"}}, {}};
        // In the constructor taking an int, LOCAL_REF:1 is the argument, stored in v after the
        // super call; the no-argument one serves the instanceof program.
        box.methods = {{0, "<init>", "()", "BLOCK(RETURN, CTOR_EXIT)", 1},
                       {0, "<init>", "(I)",
                        "BLOCK(IF(OP:27(ARGS, SUPER_CALL)), ASSIGN:0(LOCAL_REF:1, "
                        "FIELD_REF\"Box.v\"), RETURN, CTOR_EXIT)",
                        2},
                       {0, "size", "()I", "BLOCK(RETURN_VALUE(OP:28(INT:70)), METHOD_EXIT)", 1}};
        CodeClass extra{
            "Main", nullptr, {}, {{kStatic, "nothing", "()V", "BLOCK(RETURN, METHOD_EXIT)"}}};
        EXPECT_EQ(runBody(program.body, {box, extra}), program.expected);
    }
}

TEST_F(ThreadRunTest, TheConditionalEvaluatesOnlyTheChosenOperand) {
    // Both operands are wrapped in trace, which returns its argument as well as logging it. The
    // result 10 shows which one was chosen, and a log without 20 shows that the other was not run.
    EXPECT_EQ(
        runBody(returns("OP:0(" + lit(1) + ", " + trace(lit(10)) + ", " + trace(lit(20)) + ")")),
        10);
    EXPECT_EQ(run_trace(), std::vector<int>({10}));
}

TEST_F(ThreadRunTest, InitialisersRunRootFirstBeforeTheConstructor) {
    CodeClass a{"A", "Object", {{0, "a", "I", nullptr}}, {}};
    // The initialiser texts and the constructor are named strings because the class entries store
    // their c_str(); temporaries would be gone before runBody loads them.
    std::string first = trace(lit(1));
    a.fields[0].initializer = first.c_str();
    CodeClass b{"B", "A", {{0, "b", "I", nullptr}}, {}};
    std::string second = trace(lit(2));
    b.fields[0].initializer = second.c_str();
    std::string constructor =
        "BLOCK(IF(OP:27(ARGS, SUPER_CALL)), " + trace(lit(3)) + ", RETURN, CTOR_EXIT)";
    b.methods = {{0, "<init>", "()", constructor.c_str(), 1}};
    // A's initialiser logs 1, B's logs 2 and the constructor body logs 3, although the
    // constructor's own first step is the super call.
    runBody("OP:30(TYPE_REF\"LB;\", ARGS, NEW_INIT), " + returns(lit(0)), {a, b});
    EXPECT_EQ(run_trace(), std::vector<int>({1, 2, 3}));
}

TEST_F(ThreadRunTest, EachClassKeepsItsOwnCopyOfAnInheritedStatic) {
    CodeClass a{"A", "Object", {{kStatic, "n", "I", "OP:28(INT:1)"}}, {}};
    a.methods = {{kStatic, "bump", "()V",
                  "BLOCK(ASSIGN:0(OP:16(FIELD_REF\"A.n\", OP:28(INT:10)), FIELD_REF\"A.n\"), "
                  "RETURN, METHOD_EXIT)"}};
    CodeClass b{"B", "A", {}, {}};
    // Called through B, the inherited method still writes the field its code names, A.n, which
    // goes from 1 to 11. B's copy has been initialised to 1 on its own and stays there.
    runBody("OP:27(ARGS, CALL_NAME(NAME(IDENT\"B\", IDENT\"bump\"))), " + returns(lit(0)), {a, b});
    EXPECT_EQ(machine->findClass("A")->getStatic("n")->getInt(), 11);
    EXPECT_EQ(machine->findClass("B")->getStatic("n")->getInt(), 1);
}

TEST_F(ThreadRunTest, FinalizeRunsOnce) {
    CodeClass f{"Fin", "Object", {}, {}};
    std::string body = "BLOCK(" + trace(lit(9)) + ", RETURN, METHOD_EXIT)";
    f.methods = {{0, "finalize", "()V", body.c_str()}};
    // The body does nothing of interest; running it loads Fin and registers the natives that the
    // finalizer needs.
    runBody(returns(lit(0)), {f});
    Instance* object = machine->findClass("Fin")->newInstance();
    // The finalizer is asked for in several ways: a request on the object, two passes of the
    // machine and a direct call. A single 9 in the log means that whichever comes first marks the
    // object as done. The object has to survive the passes, since it is used after them.
    object->finalize(1);
    machine->runFinalization();
    machine->runFinalization();
    object->runFinalizer();
    EXPECT_EQ(run_trace(), std::vector<int>({9}));
}

TEST_F(ThreadRunTest, ARunWithABudgetStopsInTimeAndTheNextGoesOnAtTheSameNode) {
    CodeClass main{"Main", nullptr, {{kStatic, "count", "I"}}, {}};
    // The loop condition is the constant 1, so the method never ends by itself, and count, a
    // static, shows progress from outside while the thread is paused.
    main.methods = {{kStatic, "spin", "()V",
                     "BLOCK(LOOP(OP:28(INT:1), THEN(OP:23(FIELD_REF\"Main.count\"), ELSE, BREAK), "
                     "LOOP_END), RETURN, METHOD_EXIT)"}};
    runBody(returns(lit(0)), {main});
    auto* thread = new Thread(machine, 0, 0, "THRD-SPIN");
    thread->pushArguments(nullptr);
    // A scripted method is merely set up here, which the 0 reports; its code runs when the thread
    // does.
    ASSERT_EQ(machine->findClass("Main")->callStatic(thread, "spin"), 0);
    Variable* count = machine->findClass("Main")->getStatic("count");
    double start = sys_time_ms();
    // The budget is in milliseconds, as the comparison with the clock shows. It is what brings
    // control back from the endless loop.
    thread->run(2.0f);
    double took = sys_time_ms() - start;
    EXPECT_GE(took, 2.0);
    EXPECT_LT(took, 500.0); // generous: a loaded machine may preempt the run
    int first = count->getInt();
    EXPECT_GT(first, 0);
    // Neither finished nor running: the thread is paused between two runs and can be run again.
    EXPECT_EQ(thread->flags & (VM_THREAD_FINISHED | VM_THREAD_RUNNING), 0u);
    // The paused frame remembers the tree node to go on from; without it the second run would have
    // no place to resume.
    ATree* saved = thread->currentFrame()->node;
    ASSERT_NE(saved, nullptr);
    thread->run(2.0f);
    EXPECT_GT(count->getInt(), first);
    thread->stop();
    delete thread;
}

struct Fault {
    const char* what;
    std::string body;
    const char* message;
};

TEST_F(ThreadRunTest, RunTimeFaultsEndWithTheirMessageAndLocation) {
    const Fault faults[] = {
        {"a[-1]",
         "LOCALS@5(LOCAL_DEF:0(OP:32(" + lit(3) +
             ", OP:31(TYPE_REF\"[I\"))), TYPE_REF\"[I\"), RETURN_VALUE@6(INDEX(IF(" + lit(-1) +
             "), LOCAL_REF:0)), METHOD_EXIT",
         "!Thread::run: (JT_LOCAL_REF) negative array index at file \"LMain;\" at line 6"},
        {"a[1.5]",
         "LOCALS(LOCAL_DEF:0(OP:32(" + lit(3) +
             ", OP:31(TYPE_REF\"[I\"))), TYPE_REF\"[I\"), "
             "RETURN_VALUE@4(INDEX(IF(OP:28(FLOAT:1.5)), "
             "LOCAL_REF:0)), METHOD_EXIT",
         "!Thread::run: (JT_LOCAL_REF) bad array index type at file \"LMain;\" at line 4"},
        {"f().m() with f giving null",
         returns("OP:27@3(ARGS, " + call("none") + ", METHOD_NAME\"m\")"),
         "!Thread::run: [illegal methodcall] null.m() type:L; at file \"LMain;\" at line 3"},
        {"b.m() on a null local",
         "LOCALS(LOCAL_DEF:0(OP:28(NULL)), TYPE_REF\"LBox;\"), " +
             returns("OP:27@8(ARGS, CALL_NAME(NAME(LOCAL_REF:0, IDENT\"m\")))"),
         "!Thread::run: [illegal methodcall] null.m() type:LBox; at file \"LMain;\" at line 8"},
        {"a field access naming no variable",
         returns("FIELD_ACCESS@2\"zz\"(OP:30(TYPE_REF\"LBox;\", ARGS, NEW_INIT))"),
         "!Thread::run: [illegal fieldaccess] LBox;.zz at file \"LMain;\" at line 2"},
        {"an object indexed as an array",
         "LOCALS(LOCAL_DEF:0(OP:30(TYPE_REF\"LBox;\", ARGS, NEW_INIT)), TYPE_REF\"LObject;\"), " +
             returns("INDEX(IF(" + lit(0) + "), LOCAL_REF:0)"),
         "!Value::getArrayItem: not an array (type LObject;)"},
        {"construction nested without end", returns("OP:30(TYPE_REF\"LLoop;\", ARGS, NEW_INIT)"),
         "!Thread::run: nesting too deep"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        // runBody loads a new Main for each case, so each case also gets a new machine.
        TearDown();
        SetUp();
        CodeClass box{"Box", "Object", {}, {}};
        // The initialiser of next builds another Loop, whose initialiser builds the next one, so
        // construction cannot end. The interpreter has to stop it with its own message before the
        // nesting exhausts the native stack.
        CodeClass loop{"Loop",
                       "Object",
                       {{0, "next", "LLoop;", "OP:30(TYPE_REF\"LLoop;\", ARGS, NEW_INIT)"}},
                       {}};
        CodeClass extra{
            "Main",
            nullptr,
            {},
            {{kStatic, "none", "()LBox;", "BLOCK(RETURN_VALUE(OP:28(NULL)), METHOD_EXIT)"}}};
        EXPECT_VM_FATAL(runBody(fault.body, {box, loop, extra}), fault.message);
    }
}

} // namespace

// The interpreter on classes compiled from source by the machine's compiler.
namespace {

class CompiledRunTest : public RunTest {
public:
    void SetUp() override {
        RunTest::SetUp();
        run_trace().clear();
    }
    // Compiles the source as P/src/<name>.java and loads its classes.
    void compile(const char* name, const std::string& source) {
        std::string file = std::string("P\\src\\") + name + ".java";
        // The assertions in this helper return from compile alone and not from the test that
        // called it; such a test is marked as failed but goes on to its own calls.
        ASSERT_EQ(sys_file_save(file.c_str(), source.data(), static_cast<int>(source.size())),
                  static_cast<int>(source.size()));
        // compileSource is given a writable array instead of the string's constant text. Names
        // longer than 127 characters would be cut off here.
        char path[128];
        std::snprintf(path, sizeof(path), "%s", file.c_str());
        ASSERT_EQ(machine->compileSource(path), 1);
        // This is the single class file that gets loaded, also for a source that declares further
        // classes beside the public one.
        std::string classFile = std::string("P/") + name + ".class";
        void* data = nullptr;
        int size = sys_file_read_all(classFile.c_str(), &data);
        ASSERT_GT(size, 0);
        machine->addClass(static_cast<std::uint8_t*>(data), size);
        // The buffer comes from sys_file_read_all and is the caller's to free. Freeing it straight
        // after addClass is possible only because the loaded class does not depend on these bytes.
        sys_free(data);
        machine->addNative("LMain;", "trace", "(I)I", native_trace);
    }
};

TEST_F(CompiledRunTest, AProgramComputesItsResult) {
    compile("Main",
            "public class Main {\n"
            "    static native int trace(int v);\n"
            "    static int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
            "    static int run() {\n"
            "        int s = 0;\n"
            "        for (int i = 0; i < 10; i++) { if (i == 3) continue; s += i; }\n"
            "        int n = 0;\n"
            "        do ++n; while (n < 4);\n"
            "        trace(s); trace(n); trace(-8 >>> 28);\n"
            "        return fib(15);\n"
            "    }\n"
            "}\n");
    EXPECT_EQ(callInt("Main", "run"), 610);
    // 0 to 9 add up to 45, less the skipped 3 is 42; the do loop stops at 4; -8 >>> 28 keeps the
    // top four bits, all ones, which is 15.
    EXPECT_EQ(run_trace(), std::vector<int>({42, 4, 15}));
}

TEST_F(CompiledRunTest, ObjectsStaticsAndInitialiserOrder) {
    compile("Main", "public class Main {\n"
                    "    static native int trace(int v);\n"
                    "    static int run() {\n"
                    "        B b = new B(5);\n"
                    "        b.bump();\n"
                    "        trace(A.n); trace(B.n);\n"
                    "        return b.total();\n"
                    "    }\n"
                    "}\n"
                    "class A {\n"
                    "    static int n = 1;\n"
                    "    int a = Main.trace(1);\n"
                    "    void bump() { n = n + 10; }\n"
                    "}\n"
                    "class B extends A {\n"
                    "    int b = Main.trace(2);\n"
                    "    int k;\n"
                    "    B(int v) { super(); k = v; Main.trace(3); }\n"
                    "    int total() { return a + b + k; }\n"
                    "}\n");
    // trace returns its argument, so a is 1, b is 2 and k is 5. The log then shows the
    // initialisers of A and B, the constructor body, and last the two statics: bump() on a B
    // object raised A.n to 11 and left B.n at 1.
    EXPECT_EQ(callInt("Main", "run"), 8);
    EXPECT_EQ(run_trace(), std::vector<int>({1, 2, 3, 11, 1}));
}

TEST_F(CompiledRunTest, FaultsNameTheClassAndTheSourceLine) {
    compile("Main", "public class Main {\n"
                    "    static Main none() { return null; }\n"
                    "    void m() { }\n"
                    "    static int run() {\n"
                    "        int[] a = new int[3];\n"
                    "        return a[-1];\n"
                    "    }\n"
                    "    static int call() {\n"
                    "        none().m();\n"
                    "        return 0;\n"
                    "    }\n"
                    "}\n");
    // The return statement stands on the sixth line of the source text above, so moving or adding
    // source lines changes the expected number.
    EXPECT_VM_FATAL(
        callInt("Main", "run"),
        "!Thread::run: (JT_LOCAL_REF) negative array index at file \"LMain;\" at line 6");
    // The second fault is raised on the same machine as the first, so a fatal error must leave it
    // able to take another call.
    EXPECT_VM_FATAL(callInt("Main", "call"), "!Thread::run: [illegal methodcall] null.m() type:L");
}

// A loop that keeps nothing new takes no block, from the small-block lists or
// the heap, once its first pass is done: a run of 100000 passes takes what a
// run of one takes (the compiled code is made by an earlier run, the object
// by the class).
TEST_F(CompiledRunTest, ASteadyLoopTakesNoBlockAfterItsFirstPass) {
    // Car is compiled and loaded before Main, whose static field creates one and whose methods use
    // its members.
    compile("Car", "public class Car {\n"
                   "    float speed;\n"
                   "    int add(int a, int b) { return a + b; }\n"
                   "}\n");
    compile("Main", "public class Main {\n"
                    "    static Car m = new Car();\n"
                    "    static int ints(int n) {\n"
                    "        int s = 0;\n"
                    "        for (int i = 0; i < n; i++) { s = s ^ i + 3; }\n"
                    "        return s;\n"
                    "    }\n"
                    "    static int floats(int n) {\n"
                    "        for (int i = 0; i < n; i++) { m.speed = m.speed * 0.5f + 1.0f; }\n"
                    "        if (m.speed == 2.0f) { return 1; }\n"
                    "        return 0;\n"
                    "    }\n"
                    "    static int calls(int n) {\n"
                    "        int s = 0;\n"
                    "        for (int i = 0; i < n; i++) { s = m.add(s, i) & 1023; }\n"
                    "        return s;\n"
                    "    }\n"
                    "    static int strings(int n) {\n"
                    "        String name = \"steady\";\n"
                    "        int s = 0;\n"
                    "        for (int i = 0; i < n; i++) { if (name == \"steady\") { s++; } }\n"
                    "        return s;\n"
                    "    }\n"
                    "}\n");
    struct Loop {
        const char* method;
        int result; // after 100000 passes
    };
    int ints = 0;
    int calls = 0;
    for (int i = 0; i < 100000; ++i) {
        // The brackets spell out what the script's s ^ i + 3 means, since + binds tighter than ^.
        // The expected results come from doing the same arithmetic here.
        ints = ints ^ (i + 3);
        calls = (calls + i) & 1023;
    }
    // Halving and adding 1 brings speed closer to 2 until float rounding makes it exactly 2, long
    // before 100000 passes, so floats returns 1. In strings both uses of the literal compare
    // equal, so each pass counts.
    const Loop loops[] = {{"ints", ints}, {"floats", 1}, {"calls", calls}, {"strings", 100000}};
    // Four loops with three calls each need twelve places, so 64 spare ones keep the vector from
    // growing while blocks are being counted.
    values.reserve(values.size() + 64); // the results the fixture keeps take no block either
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.method);
        // A first run whose cost is not measured, so that work done once, such as making the
        // compiled code, stays out of the counts below.
        callInt("Main", loop.method, {1});
        // Both counters are running totals, so a run's cost is the difference between readings
        // taken before and after it.
        unsigned long blocks = sys_block_lists.takes;
        unsigned long heap = sys_heap_takes();
        callInt("Main", loop.method, {1});
        unsigned long onePassBlocks = sys_block_lists.takes - blocks;
        unsigned long onePassHeap = sys_heap_takes() - heap;
        blocks = sys_block_lists.takes;
        heap = sys_heap_takes();
        EXPECT_EQ(callInt("Main", loop.method, {100000}), loop.result);
        // The comparison is with the one-pass run and not with zero, because starting a call may
        // take blocks of its own; equal counts mean that the other 99999 passes added none.
        EXPECT_EQ(sys_block_lists.takes - blocks, onePassBlocks);
        EXPECT_EQ(sys_heap_takes() - heap, onePassHeap);
    }
}

} // namespace

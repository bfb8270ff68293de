/*
 * Drives a Thread through calls into two small script classes, Sub deriving from Base, and checks
 * what each call does to the value stack and the frames. The caller pushes the arguments first and
 * their count last; the call takes them off and either enters a new frame or completes at once
 * when there is no code to run. The remaining tests cover popping, argument lists, sleeping and
 * the fatal errors, which end the process and are therefore checked as death tests.
 */
#include "script/runtime/Thread.h"

#include "platform/sys_clock.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/ConstantPool.h"
#include "tests/script/script_machine.h"

namespace {

class ThreadTest : public MachineTest {
public:
    void SetUp() override {
        // The base set-up comes first because load and the Thread constructor both need the
        // machine.
        MachineTest::SetUp();
        // Base { int f(int, String) {...}  static void none() {}  static float empty() {} }
        ScriptClassSpec base{"Base", "Object", {}, {}, {}};
        // Each row gives flags, name, signature and body, with 0x08 marking a static method. The 3
        // for f is its number of locals: this, the int and the String.
        base.methods = {{0, "f", "(ILString;)I", SCRIPT_FIXTURE_TREE, 3},
                        {0x08, "none", "()", SCRIPT_FIXTURE_EMPTY},
                        {0x08, "empty", "(I)F", SCRIPT_FIXTURE_EMPTY},
                        {0x08, "bodiless", "(F)LString;", SCRIPT_FIXTURE_NONE},
                        {0, "member", "()V", SCRIPT_FIXTURE_EMPTY}};
        ScriptClassSpec sub{"Sub", "Base", {}, {}, {}};
        load({base, sub});
        thread = new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
    }
    void TearDown() override {
        // A thread must be stopped before it is deleted, since its destructor ends the program
        // while the thread is alive. It also goes before the base tear-down, as it was built on
        // the machine.
        thread->stop();
        delete thread;
        MachineTest::TearDown();
    }
    // Pushes a heap copy, so the value passed in never enters the stack itself.
    void push(Value* value) { thread->pushValue(new Value(*value)); }
    void pushCount(int count) { push(intValue(count)); }

    Thread* thread = nullptr;
};

} // namespace

// f is declared in Base but called on a Sub object, so the lookup has to climb to the superclass.
// The stack 7, "a", 2 becomes the locals this, "a", 7: the parameters are popped from the top and
// so land in reverse order.
TEST_F(ThreadTest, AScriptMethodGetsAFrameWithThisAndTheParametersLastFirst) {
    Class* sub = machine->findClass("Sub");
    Instance* object = sub->newInstance();
    push(intValue(7));
    push(stringValue("a"));
    pushCount(2);
    CallFrame* caller = thread->currentFrame();
    // Returns 0 when a frame was entered and its code is still to run; a method that completes at
    // once returns 1.
    EXPECT_EQ(object->callMethod(thread, "f"), 0);
    CallFrame* frame = thread->currentFrame();
    ASSERT_NE(frame, caller);
    EXPECT_EQ(thread->frameCount(), 2);
    EXPECT_EQ(frame->clazz, machine->findClass("Base"));
    EXPECT_STREQ(frame->methodName, "f");
    EXPECT_EQ(frame->thisInstance, object);
    EXPECT_EQ(thread->currentNode, frame->node);
    ASSERT_EQ(frame->locals()->count(), 3);
    // this carries the type of the object, Sub, although the frame's class is the declaring one,
    // Base.
    EXPECT_STREQ(frame->localAt(0)->getType(), "LSub;");
    EXPECT_EQ(frame->localAt(0)->getInstance(), object);
    EXPECT_STREQ(frame->localAt(1)->getType(), "LString;");
    EXPECT_STREQ(textOf(frame->localAt(1)), "a");
    EXPECT_EQ(frame->localAt(2)->getType(), vm_types.intType);
    EXPECT_EQ(frame->localAt(2)->getInt(), 7);
    // Both arguments and the count have left the caller's stack.
    EXPECT_EQ(caller->valueStack()->count(), 0);
    // Deleting a frame also takes it off the thread, which makes the caller current again.
    delete frame;
    EXPECT_EQ(thread->currentFrame(), caller);
}

// The signature decides whether a result is left: "(I)F" and "(F)LString;" leave one value, while
// "()" names no return type and leaves none. That value is an int zero even where the signature
// says float or String.
TEST_F(ThreadTest, AnEmptyBodyCompletesAtOnceWithAnIntZeroForAReturnType) {
    Class* base = machine->findClass("Base");
    struct Row {
        const char* method;
        Value* argument; // null: none
        int left;        // values left on the stack
    };
    const Row rows[] = {
        {"empty", intValue(3), 1}, {"bodiless", floatValue(2.0f), 1}, {"none", nullptr, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        if (row.argument != nullptr) {
            push(row.argument);
        }
        // The count is pushed even when it is 0, because the call expects it on top.
        pushCount(row.argument != nullptr ? 1 : 0);
        EXPECT_EQ(base->callStatic(thread, row.method), 1);
        ASSERT_EQ(thread->stackCount(), row.left);
        if (row.left == 1) {
            Value* result = thread->popValue();
            EXPECT_EQ(result->getType(), vm_types.intType);
            EXPECT_EQ(result->getInt(), 0);
            delete result;
        }
    }
}

TEST_F(ThreadTest, CallErrorsNameTheMethodAndTheLocation) {
    ScriptClassSpec foo{"Foo", "Object", {}, {}, {}};
    Class* fooClass = load({foo});
    machine->file = "LMain;";
    machine->line = 3;
    push(intValue(1));
    pushCount(1);
    // bar is declared nowhere, so the "(I)" in the message can only come from the type of the
    // pushed argument.
    EXPECT_VM_FATAL(thread->callMethod(fooClass, nullptr, "bar"),
                    "!Thread::callMethod: \"LFoo;bar(I)V\" not found at file \"LMain;\" at line 3");
    EXPECT_VM_FATAL(thread->callMethod(nullptr, nullptr, "bar"), "!callMethod: null clazz  bar");
    // The fatal calls above ran in the death test's child process, so the int and its count are
    // still on this stack. Only the count is replaced, with 0.
    delete thread->popValue();
    pushCount(0);
    EXPECT_VM_FATAL(thread->callMethod(machine->findClass("Base"), nullptr, "member"),
                    "!Thread::callMethod: instance method called with no instance at file "
                    "\"LMain;\" at line 3");
}

// popValue turns a variable into a plain copy that the caller deletes, while popVariable hands
// back the variable itself and needs one on top.
TEST_F(ThreadTest, PoppingCopiesVariablesAndRefusesPlainValuesAsTargets) {
    Variable* held = variable("F");
    held->setFloat(2.5f);
    thread->pushValue(held);
    Value* copy = thread->popValue();
    EXPECT_NE(copy, held);
    EXPECT_EQ(copy->kind(), 1);
    EXPECT_EQ(copy->getFloat(), 2.5f);
    delete copy;
    thread->pushValue(held);
    EXPECT_EQ(thread->popVariable(), held);
    machine->file = "LMain;";
    machine->line = 9;
    thread->pushValue(new Value(*intValue(1)));
    EXPECT_VM_FATAL(thread->popVariable(), "!stack access: value on top (instead of variable) at "
                                           "file \"LMain;\" at line 9");
    // The refused popVariable left the int in place here; once it is gone the stack is empty and
    // the next pop underflows.
    delete thread->popValue();
    EXPECT_VM_FATAL(thread->popValue(), "!T_Container: underflow");
}

TEST_F(ThreadTest, PushedArgumentsAreCopiesFollowedByTheirCount) {
    T_VmList arguments;
    arguments.append(new Value(*intValue(4)));
    arguments.append(new Value(*floatValue(1.5f)));
    EXPECT_EQ(thread->pushArguments(&arguments), 2);
    ASSERT_EQ(thread->stackCount(), 3);
    EXPECT_EQ(thread->stackAt(0)->getInt(), 4);
    EXPECT_EQ(thread->stackAt(1)->getFloat(), 1.5f);
    EXPECT_EQ(thread->stackAt(2)->getInt(), 2);
    EXPECT_NE(thread->stackAt(0), arguments.first());
    // A null list counts as empty, yet a count of 0 is still pushed and lands at index 3, above
    // the three earlier entries.
    EXPECT_EQ(thread->pushArguments(nullptr), 0);
    EXPECT_EQ(thread->stackAt(3)->getInt(), 0);
}

TEST_F(ThreadTest, SleepingSetsTheFlagAndTheWakeTime) {
    auto* custom = new Thread(machine, 0, 0, "THRD-CUSTOM");
    double before = sys_time_ms();
    custom->sleep(100.0f);
    // The clock is read on both sides of the call, so the wake time must lie between the two
    // readings plus 100 ms, however slowly the test runs.
    double after = sys_time_ms();
    EXPECT_NE(custom->flags & VM_THREAD_SLEEPING, 0u);
    EXPECT_GE(custom->wakeTime, before + 100.0);
    EXPECT_LE(custom->wakeTime, after + 100.0);
    // A sleeping thread still counts as alive, so deleting it is fatal until it has been stopped.
    EXPECT_TRUE(custom->isAlive());
    EXPECT_VM_FATAL(delete custom, "!Thread::~Thread: thread still alive");
    custom->stop();
    EXPECT_FALSE(custom->isAlive());
    delete custom;
}

// Script calls from native code: the tagged arguments as the script sees
// them, the result, the temporary thread, nesting, the cases that call
// nothing, and methods that sleep or wait on the temporary threads that run
// script calls, constructors and finalizers.
#include "platform/sys_clock.h"
#include "resources/ResourceServices.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_fields.h"
#include "script/runtime/vm_types.h"
#include "tests/world/WorldTest.h"

namespace {

using WorldCallMethod = WorldTest;

int thread_count(JavaMachine* machine) {
    int count = 0;
    for (T_ListNode* node = machine->threadList()->first(); node != nullptr; node = node->next()) {
        ++count;
    }
    return count;
}

int build_arguments(Thread* thread, int tag, ...) {
    va_list rest;
    va_start(rest, tag);
    int count = world_build_script_args(thread, tag, rest);
    va_end(rest);
    return count;
}

// Every tag in list order; a tag the list does not know is skipped without
// a value, and a float travels as a double into a 32-bit float.
TEST_F(WorldCallMethod, TheScriptGetsEachTaggedArgumentInOrder) {
    Resource* a = object(typeWith(nullptr), true);
    Instance* key = world_new_script_object(scripts(), "Hotkey");
    EXPECT_EQ(world_call_method(&data(a), "all", WORLD_ARG_INT, -7, 7, WORLD_ARG_FLOAT, 0.02,
                                WORLD_ARG_OBJECT, key, WORLD_ARG_OBJECT, nullptr, WORLD_ARG_END),
              0);
    ASSERT_EQ(script_calls.calls.size(), 1u);
    const ScriptCall& call = script_calls.calls[0];
    EXPECT_EQ(call.data, &data(a));
    EXPECT_EQ(call.method, "all");
    ASSERT_EQ(call.arguments.size(), 4u);
    EXPECT_EQ(call.arguments[0].integer, -7);
    EXPECT_EQ(call.arguments[1].real, 0.02f);
    EXPECT_EQ(call.arguments[2].object, key);
    EXPECT_EQ(call.arguments[3].object, nullptr);
}

// The values on the thread: an object typed with its class, a null one with
// the null reference type, and the count last.
TEST_F(WorldCallMethod, ArgumentsBecomeTypedValuesFollowedByTheirCount) {
    JavaMachine* machine = scripts();
    Instance* key = world_new_script_object(machine, "Hotkey");
    Thread thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
    EXPECT_EQ(build_arguments(&thread, WORLD_ARG_INT, 5, WORLD_ARG_FLOAT, 1.5, WORLD_ARG_OBJECT,
                              key, WORLD_ARG_OBJECT, nullptr, WORLD_ARG_END),
              4);
    ASSERT_EQ(thread.stackCount(), 5);
    EXPECT_EQ(thread.stackAt(0)->getType(), vm_types.intType);
    EXPECT_EQ(thread.stackAt(0)->getInt(), 5);
    EXPECT_EQ(thread.stackAt(1)->getType(), vm_types.floatType);
    EXPECT_EQ(thread.stackAt(1)->getFloat(), 1.5f);
    EXPECT_EQ(thread.stackAt(2)->getType(), key->getClassName());
    EXPECT_STREQ(thread.stackAt(2)->getType(), "LHotkey;");
    EXPECT_EQ(thread.stackAt(2)->getInstance(), key);
    EXPECT_EQ(thread.stackAt(3)->getType(), vm_types.nullType);
    EXPECT_EQ(thread.stackAt(3)->getInstance(), nullptr);
    EXPECT_EQ(thread.stackAt(4)->getInt(), 4);
    thread.stop();
}

// The method runs on "THRD-RUNVMI" (priority 10, temporary), linked into the
// machine's threads only while the call lasts; its result is the answer.
TEST_F(WorldCallMethod, TheCallRunsOnATemporaryThreadAndAnswersTheResult) {
    Resource* a = object(typeWith(nullptr), true);
    script_calls.answers[{&data(a), 3}] = -42;
    int before = thread_count(scripts());
    EXPECT_EQ(world_call_method(&data(a), "getInfo", WORLD_ARG_INT, 3, WORLD_ARG_END), -42);
    EXPECT_EQ(thread_count(scripts()), before);
    ASSERT_EQ(script_calls.calls.size(), 1u);
    const ScriptCall& call = script_calls.calls[0];
    EXPECT_EQ(call.threadName, "THRD-RUNVMI");
    EXPECT_EQ(call.threadPriority, 10);
    EXPECT_NE(call.threadFlags & VM_THREAD_TEMPORARY, 0u);
    EXPECT_EQ(call.threads, before + 1);
}

// A script method reaches a native that calls another object's script: the
// inner call runs on a thread of its own and both answer.
TEST_F(WorldCallMethod, CallsNest) {
    Resource* type = typeWith(nullptr);
    Resource* outer = object(type, true);
    Resource* inner = object(type, true);
    int before = thread_count(scripts());
    script_calls.answerHook = [&](GameInstanceData* asked, int code) {
        if (asked == &data(outer)) {
            return world_call_method(&data(inner), "getInfo", WORLD_ARG_INT, code + 1,
                                     WORLD_ARG_END) *
                   10;
        }
        return code;
    };
    EXPECT_EQ(world_call_method(&data(outer), "getInfo", WORLD_ARG_INT, 4, WORLD_ARG_END), 50);
    ASSERT_EQ(script_calls.calls.size(), 2u);
    EXPECT_EQ(script_calls.calls[1].data, &data(inner));
    EXPECT_EQ(script_calls.calls[1].arguments[0].integer, 5);
    EXPECT_EQ(script_calls.calls[0].threads, before + 1);
    EXPECT_EQ(script_calls.calls[1].threads, before + 2);
    EXPECT_EQ(thread_count(scripts()), before);
}

// Without a script instance, a game type or a machine nothing is called.
TEST_F(WorldCallMethod, NothingToCallAnswersZero) {
    Resource* script = typeWith(nullptr);
    Resource* bare = object(script);
    EXPECT_EQ(world_call_method(&data(bare), "getInfo", WORLD_ARG_INT, 1, WORLD_ARG_END), 0);
    EXPECT_EQ(world_call_method(nullptr, "getInfo", WORLD_ARG_INT, 1, WORLD_ARG_END), 0);

    Resource* typeless = object(script, true);
    script_calls.answers[{&data(typeless), 1}] = 9;
    data(typeless).gameType.release();
    EXPECT_EQ(world_call_method(&data(typeless), "getInfo", WORLD_ARG_INT, 1, WORLD_ARG_END), 0);

    Resource* scripted = object(script, true);
    script_calls.answers[{&data(scripted), 1}] = 9;
    world_game.machine = nullptr;
    EXPECT_EQ(world_call_method(&data(scripted), "getInfo", WORLD_ARG_INT, 1, WORLD_ARG_END), 0);
    EXPECT_TRUE(script_calls.calls.empty());
    scripts();
    EXPECT_EQ(world_call_method(&data(scripted), "getInfo", WORLD_ARG_INT, 1, WORLD_ARG_END), 9);
}

// Nothing could wake a temporary thread before its creator takes the result,
// so Thread.sleep returns at once on it and Object.wait leaves it running:
// the call runs to its end and answers its own result, here through a
// nested script frame that sleeps and waits.
TEST_F(WorldCallMethod, SleepAndWaitInsideAScriptCallRunOnToTheResult) {
    JavaMachine* machine = scripts();
    Resource* a = object(typeWith(nullptr));
    Instance* sleeper = world_new_script_object(machine, "Sleeper");
    data(a).scriptObject = sleeper;
    int before = thread_count(machine);
    double start = sys_time_ms();
    EXPECT_EQ(world_call_method(&data(a), "nap", WORLD_ARG_FLOAT, 500.0, WORLD_ARG_END), 42);
    EXPECT_LT(sys_time_ms() - start, 500.0);
    EXPECT_EQ(sleeper->waiterCount(), 0);
    EXPECT_EQ(thread_count(machine), before);
    // The thread is free for the next call.
    EXPECT_EQ(world_call_method(&data(a), "nap", WORLD_ARG_FLOAT, 500.0, WORLD_ARG_END), 42);
}

// A game object's constructor and a finalizer run on temporary threads of
// their own and finish past their sleeps and waits as well.
TEST_F(WorldCallMethod, SleepAndWaitInAConstructorAndAFinalizerRunOnToTheEnd) {
    JavaMachine* machine = scripts();
    Class* clazz = machine->lookupClass(nullptr, "Sleeper");
    ASSERT_NE(clazz, nullptr);
    ASSERT_NE(res_services.newObject, nullptr);
    int before = thread_count(machine);
    Instance* made = res_services.newObject(clazz, 7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(vm_get_int_field(made, "made"), 7);
    EXPECT_EQ(vm_get_int_field(made, "finalized"), 0);
    made->finalize(0);
    EXPECT_EQ(vm_get_int_field(made, "finalized"), 1);
    EXPECT_EQ(thread_count(machine), before);
}

} // namespace

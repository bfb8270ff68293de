/*
 * Checks the passage from script code into registered C++ functions and back. A function is
 * registered under class, method name and descriptor; a call finds it by all three, the function
 * reads its arguments through parseParameters, and its return value is turned into a stack value
 * according to the descriptor's return type. The fixture loads classes whose native methods have
 * no body and opens one thread on the machine. Each test registers what it needs before it calls,
 * and the last one builds a CallInfo by hand.
 */
#include "script/runtime/CallInfo.h"

#include "platform/sys_token.h"
#include "script/runtime/NativeEntry.h"
#include "tests/script/script_run.h"

#include <string>

namespace {

const int kStatic = 0x08;
const int kNative = 0x40;

std::intptr_t answer_one(CallInfo*) {
    return 1;
}
std::intptr_t answer_two(CallInfo*) {
    return 2;
}

// The text outlives the native call so that the test can read it afterwards; being static it also
// outlives the test, which is why it is cleared before use.
std::string& logged() {
    static std::string text;
    return text;
}

std::intptr_t native_log(CallInfo* info) {
    // Zeroed and as wide as a pointer, because reference parameters are delivered in that width;
    // for a string the value is a token whose text is looked up next.
    std::uintptr_t token = 0;
    info->parseParameters(nullptr, &token);
    const char* text = static_cast<const char*>(sys_token_get(static_cast<int>(token), TOKEN_TEXT));
    logged() = text != nullptr ? text : "(none)";
    return 0;
}

std::uintptr_t& received() {
    static std::uintptr_t value;
    return value;
}

std::intptr_t native_take(CallInfo* info) {
    // Starts at a non-null value, so a result of 5 proves that parseParameters wrote the null
    // receiver and did not merely leave the variable alone.
    Instance* receiver = reinterpret_cast<Instance*>(1);
    info->parseParameters(&receiver, &received());
    return receiver == nullptr ? 5 : 6;
}

float native_half(CallInfo* info) {
    float value = 0.0f;
    info->parseParameters(nullptr, &value);
    return value / 2.0f;
}

std::intptr_t native_two_ints(CallInfo* info) {
    int a = 0;
    int b = 0;
    info->parseParameters(nullptr, &a, &b);
    return a + b;
}

class NativeBridgeTest : public RunTest {
public:
    void SetUp() override {
        RunTest::SetUp();
        CodeClass main{"Main", "Object", {}, {}};
        // The native entries carry no body. The scripted logFive passes the int 5 to a parameter
        // declared as a string, which forces the conversion on the way into the native.
        main.methods = {{kStatic | kNative, "pick", "()I"},
                        {kStatic | kNative, "half", "(F)F"},
                        {kStatic | kNative, "take", "(LResourceRef;)I"},
                        {kStatic | kNative, "quiet", "()V"},
                        {kStatic | kNative, "sum", "(II)I"},
                        {kStatic, "logFive", "()V",
                         "BLOCK(OP:27(ARGS(OP:28(INT:5)), CALL_NAME(NAME(IDENT\"System\", "
                         "IDENT\"log\"))), RETURN, METHOD_EXIT)"}};
        CodeClass system{"System", "Object", {}, {{kStatic | kNative, "log", "(LString;)V"}}};
        CodeClass a{"A", "Object", {}, {{kStatic | kNative, "f", "()V"}}};
        CodeClass b{"B", "A", {}, {{kStatic | kNative, "f", "()V"}}};
        CodeClass vector{
            "Vector3", "Object", {{0, "x", "F"}}, {{kNative, "<init>", "(LVector3;)"}}};
        loadCode({system, a, b, vector, main});
        thread = new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
    }
    void TearDown() override {
        // The thread works on the fixture's machine, so it is stopped and deleted before the base
        // class tears that machine down.
        thread->stop();
        delete thread;
        RunTest::TearDown();
    }
    Thread* thread = nullptr;
};

TEST_F(NativeBridgeTest, TheFirstOfEqualRegistrationsWins) {
    machine->addNative("LMain;", "pick", "()I", answer_one);
    machine->addNative("LMain;", "pick", "()I", answer_two);
    EXPECT_EQ(callInt("Main", "pick"), 1);
}

TEST_F(NativeBridgeTest, ARegistrationOnlyUnderTheSuperclassIsMissing) {
    machine->addNative("LA;", "f", "()V", answer_one);
    // B inherits from A, yet the lookup uses B's own descriptor and does not climb to the
    // registration under A.
    EXPECT_VM_FATAL(callStatic("B", "f"),
                    "!Thread::callmethod: native implementation missing for \"LB;.f\" at file ");
    // A registration under another descriptor does not match either.
    machine->addNative("LB;", "f", "()I", answer_one);
    EXPECT_VM_FATAL(callStatic("B", "f"),
                    "!Thread::callmethod: native implementation missing for \"LB;.f\"");
}

TEST_F(NativeBridgeTest, AnIntPassedForAStringArrivesAsTheStringsText) {
    machine->addNative("LSystem;", "log", "(LString;)V", native_log);
    logged().clear();
    callStatic("Main", "logFive");
    EXPECT_EQ(logged(), "5");
}

TEST_F(NativeBridgeTest, ANativeDerivedArgumentArrivesAsItsPointerAndNullAsZero) {
    machine->addNative("LMain;", "take", "(LResourceRef;)I", native_take);
    Instance* handle = machine->findClass("ResourceRef")->newInstance();
    handle->getVariable("ptr")->setInt(1234);
    thread->pushValue(new Value(*refValue("LResourceRef;", handle)));
    // The number of arguments goes on the stack last, on top of the arguments themselves.
    thread->pushValue(new Value(*intValue(1)));
    // A native has finished when callStatic returns 1, so its result can be popped at once without
    // running the thread.
    ASSERT_EQ(machine->findClass("Main")->callStatic(thread, "take"), 1);
    EXPECT_EQ(received(), 1234u);
    Value* result = keep(thread->popValue());
    EXPECT_EQ(result->getInt(), 5); // static: the receiver is null
    // The variable behind received() still holds 1234 here, so reading 0 later shows that null was
    // really written. The popped result belongs to the caller, hence the delete at the end.
    thread->pushValue(new Value(*refValue("LResourceRef;", nullptr)));
    thread->pushValue(new Value(*intValue(1)));
    machine->findClass("Main")->callStatic(thread, "take");
    EXPECT_EQ(received(), 0u);
    delete thread->popValue();
}

TEST_F(NativeBridgeTest, ResultsFollowTheReturnType) {
    machine->addNative("LMain;", "half", "(F)F", native_half);
    // The function returns 2, but the void descriptor wins: the caller gets a value of void type
    // that reads as 0.
    machine->addNative("LMain;", "quiet", "()V", answer_two);
    machine->addNative("LVector3;", "<init>", "(LVector3;)", answer_two);
    machine->addNative("LMain;", "sum", "(II)I", native_two_ints);
    // An int argument is converted to the float parameter.
    EXPECT_EQ(callStatic("Main", "half", {3})->getFloat(), 1.5f);
    Value* quiet = callStatic("Main", "quiet");
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->getType(), vm_types.voidType);
    EXPECT_EQ(quiet->getInt(), 0);
    EXPECT_EQ(callInt("Main", "sum", {3, 4}), 7);
    // A native constructor pushes nothing.
    Instance* vector = machine->findClass("Vector3")->newInstance();
    thread->pushValue(new Value(*refValue("LVector3;", vector)));
    thread->pushValue(new Value(*intValue(1)));
    EXPECT_EQ(vector->callMethod(thread, "<init>"), 1);
    // An empty stack means that the argument and its count were consumed and the 2 returned by the
    // function was dropped.
    EXPECT_EQ(thread->stackCount(), 0);
}

TEST_F(NativeBridgeTest, TooFewArgumentsForTheDescriptorIsFatal) {
    NativeEntry entry(machine, "LMain;", "sum", "(II)I");
    CallInfo info(machine, thread, &entry);
    info.addArgument(new Value(*intValue(1)));
    // The null value does not count towards the descriptor's parameters: with it the two ints of
    // "(II)I" are still one short, while the one int of "(Z)V" below is enough to get as far as
    // the unknown type Z.
    info.addArgument(new Value(vm_types.nullType));
    int a = 0;
    int b = 0;
    EXPECT_VM_FATAL(info.parseParameters(nullptr, &a, &b),
                    "!CallInfo.parseParameters: not enought parameters passed to native function");
    NativeEntry odd(machine, "LMain;", "odd", "(Z)V");
    CallInfo oddInfo(machine, thread, &odd);
    oddInfo.addArgument(new Value(*intValue(1)));
    oddInfo.addArgument(new Value(vm_types.nullType));
    EXPECT_VM_FATAL(oddInfo.parseParameters(nullptr, &a),
                    "!CallInfo.parseParameters: unknown type in signature");
}

} // namespace

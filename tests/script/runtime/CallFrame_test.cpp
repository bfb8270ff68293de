#include "script/runtime/CallFrame.h"

#include "script/runtime/Block.h"
#include "script/runtime/Thread.h"
#include "tests/script/script_machine.h"

using CallFrameTest = MachineTest;

// A frame deleted with a name, an array element and a plain value still on
// its stack frees only the plain value (a double free here would show under
// the sanitizer); locals go with the frame.
TEST_F(CallFrameTest, DeletingAFrameFreesOnlyThePlainValuesOnItsStack) {
    auto* thread = new Thread(machine, 0, 0, "THRD-CUSTOM");
    Instance* object = load({{"Holder", "Object", {{0, "a", "I"}}, {}, {}}})->newInstance();
    Instance* array = new Instance;
    array->initialize(machine->lookupClass(nullptr, "[I"), 2);
    auto* frame = new CallFrame(thread, object->getClass(), nullptr, object, 2, "m");
    thread->pushFrame(frame);
    thread->pushValue(object->getVariable("a"));
    thread->pushValue(array->getArrayElement(1));
    thread->pushValue(new Value(*intValue(5)));
    frame->addLocal(new Variable(vm_types.intType, nullptr));
    EXPECT_EQ(thread->frameCount(), 2);
    delete frame;
    EXPECT_EQ(thread->frameCount(), 1);
    object->getVariable("a")->setInt(3);
    EXPECT_EQ(object->getVariable("a")->getInt(), 3);
    EXPECT_EQ(array->getArrayElement(1)->getInt(), 0);
    // Stopping a thread deletes its frames the same way.
    auto* second = new CallFrame(thread, nullptr, nullptr, nullptr, 0, nullptr);
    thread->pushFrame(second);
    thread->pushValue(object->getVariable("a"));
    thread->stop();
    delete thread;
    EXPECT_EQ(object->getVariable("a")->getInt(), 3);
}

/*
 * Checks how an Instance is built and how it ends. Arrays are set up through initialize and read
 * back through their variables and getArrayElement, thread objects are followed to the native
 * thread behind them, and finalization is followed from the machine's queue to its finalized list.
 * The fatal messages for bad indexes, empty arrays and unknown modes are checked word for word.
 */
#include "script/runtime/Instance.h"

#include "platform/sys_token.h"
#include "script/runtime/Block.h"
#include "script/runtime/Thread.h"
#include "tests/script/script_machine.h"

using InstanceTest = MachineTest;

TEST_F(InstanceTest, AnIntArrayClassIsBuiltOnceAndItsInstancesHoldZeroElements) {
    Class* array = machine->lookupClass(machine->findClass("Object"), "[I");
    ASSERT_NE(array, nullptr);
    EXPECT_STREQ(array->getName(), "[I");
    EXPECT_EQ(array->getSuperclass(), machine->findClass("Object"));
    // A lookup with no referring class, and a plain findClass, must both give the same Class
    // pointer, which shows that the array class is registered after the first lookup and not built
    // again.
    EXPECT_EQ(machine->lookupClass(nullptr, "[I"), array);
    EXPECT_EQ(machine->findClass("[I"), array);

    auto* numbers = new Instance;
    numbers->initialize(array, 3);
    Block* block = numbers->getVariables();
    // An array instance has just two variables of its own, the length and a pointer. The elements
    // are not in this block, so its count stays 2 whatever the length, and they are reached
    // through getArrayElement.
    ASSERT_EQ(block->count(), 2);
    EXPECT_STREQ(block->getAt(0)->getName(), "length");
    EXPECT_EQ(block->getAt(0)->getInt(), 3);
    EXPECT_STREQ(block->getAt(1)->getName(), "ptr");
    for (int i = 0; i < 3; ++i) {
        Variable* element = numbers->getArrayElement(i);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getType(), vm_types.intType);
        EXPECT_EQ(element->getInt(), 0);
        EXPECT_EQ(element->getName(), nullptr);
    }
    EXPECT_NE(numbers->getArrayElement(0), numbers->getArrayElement(1));
    EXPECT_EQ(numbers->arrayLength(), 3);
}

TEST_F(InstanceTest, ElementsOutsideTheArrayAndEmptyArraysAreFatal) {
    Class* array = machine->lookupClass(nullptr, "[LString;");
    auto* strings = new Instance;
    strings->initialize(array, 3);
    // Type names are compared as pointers here, so the expected descriptor has to come from
    // internName; an equal string literal would not do.
    EXPECT_EQ(strings->getArrayElement(2)->getType(), machine->internName(nullptr, "LString;"));
    // With length 3 the valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_VM_FATAL(strings->getArrayElement(3),
                    "!Instance::getArrayElement: index (3) out of bounds (3) for variable length");
    EXPECT_VM_FATAL(strings->getArrayElement(-1),
                    "!Instance::getArrayElement: index (-1) out of bounds (3) for variable length");
    // A forged element pointer reads as none.
    strings->getVariables()->getAt(1)->setInt(12345);
    // Index 0 is in range and the length is still 3, so this failure can come only from the
    // pointer check that follows the bounds check.
    EXPECT_VM_FATAL(strings->getArrayElement(0),
                    "!Instance::getArrayElement: null array ptr for variable ptr");
    EXPECT_VM_FATAL(
        {
            auto* empty = new Instance;
            empty->initialize(array, 0);
        },
        "!Instance::initialize: length 0 array");
}

TEST_F(InstanceTest, ThreadObjectsGetANotStartedThreadUnderTheirToken) {
    ScriptClassSpec worker{"Worker", "Thread", {{0, "count", "I"}}, {}, {}};
    Class* workerClass = load({worker});
    Instance* object = workerClass->newInstance();
    Variable* pointer = object->getVariable("ptr");
    // The variable holds an integer token, not an address. sys_token_get turns it back into a
    // pointer when asked for the matching kind.
    auto* thread = static_cast<Thread*>(sys_token_get(pointer->getInt(), TOKEN_THREAD));
    ASSERT_NE(thread, nullptr);
    EXPECT_STREQ(thread->getName(), "THRD-CUSTOM");
    EXPECT_EQ(thread->flags, static_cast<std::uint32_t>(VM_THREAD_NOT_STARTED));
    EXPECT_EQ(thread->priority, 0);
    EXPECT_EQ(thread->scriptInstance, object);
    // A plain object gets none.
    EXPECT_EQ(machine->findClass("String")->newInstance()->getVariable("ptr")->getInt(), 0);
    // Destroying the thread zeroes the object's native pointer.
    delete thread;
    // The variable belongs to the script object, so it can still be read after the thread is gone,
    // and zero means no thread.
    EXPECT_EQ(pointer->getInt(), 0);
}

TEST_F(InstanceTest, FinalizingMovesTheInstanceOnceAndClearsItsReferences) {
    ScriptClassSpec holder{"Holder", "Object", {{0, "other", "LObject;"}, {0, "n", "I"}}, {}, {}};
    Class* holderClass = load({holder});
    Instance* object = holderClass->newInstance();
    Instance* other = machine->findClass("Object")->newInstance();
    object->getVariable("other")->setInstance(other);
    object->getVariable("n")->setInt(4);
    // Mode 1 only queues an ordinary object. The move to the finalized list, the flag and the
    // clearing of references wait for runFinalizer.
    object->finalize(1);
    EXPECT_EQ(machine->finalizationQueue()->first(), object);
    object->runFinalizer();
    EXPECT_EQ(machine->finalizedList()->first(), object);
    EXPECT_NE(object->flags & VM_INSTANCE_FINALIZED, 0u);
    EXPECT_EQ(object->getVariable("other")->getInstance(), nullptr);
    // Only references are cleared; the int keeps its 4.
    EXPECT_EQ(object->getVariable("n")->getInt(), 4);
    object->runFinalizer(); // nothing the second time
    EXPECT_EQ(machine->finalizedList()->first(), object);
    // Strings are always finalized at once.
    Instance* text = machine->newString("gone");
    text->finalize(1);
    EXPECT_NE(text->flags & VM_INSTANCE_FINALIZED, 0u);
    EXPECT_VM_FATAL(other->finalize(2),
                    "!Instance:finalize(int): unknown finalization mode requested");
}

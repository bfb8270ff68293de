/*
 * Tests the machine together with the services around it: the string pool, the entries it lends to
 * the resource engine, its shutdown, and script objects held by resource records. The entries in
 * res_services are set while a machine lives and are null once it is deleted. Instances move from
 * the live list through the finalization queue to the finalized list, and the tests follow them
 * there by pointer. Most tests use the fixture's machine, while the shutdown test builds its own
 * so that it can observe the destructor.
 */
#include "script/runtime/JavaMachine.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "resources/GameInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/res_types.h"
#include "script/runtime/ScriptServices.h"
#include "script/runtime/StringPool.h"
#include "script/runtime/Thread.h"
#include "tests/script/script_machine.h"

#include <cstdlib>
#include <string>

using JavaMachineTest = MachineTest;

TEST_F(JavaMachineTest, NewStringGivesOneStringPerText) {
    Instance* a = machine->newString("same");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(machine->newString("same"), a);
    EXPECT_NE(machine->newString("other"), a);
    EXPECT_STREQ(a->getClassName(), "LString;");
    EXPECT_STREQ(machine->stringText(a), "same");
    EXPECT_EQ(machine->stringText(a), machine->strings()->add("same")); // the pooled copy
    EXPECT_EQ(machine->newString(nullptr), nullptr);
    // A null text still gives a value of type LString;, only with no instance in it, whereas
    // newString gives a plain null. The caller owns the value and deletes it.
    Value* literal = machine->newStringValue(nullptr);
    EXPECT_STREQ(literal->getType(), "LString;");
    EXPECT_EQ(literal->getInstance(), nullptr);
    delete literal;
    // A forged native pointer reads as no text.
    Instance* forged = machine->findClass("String")->newInstance();
    forged->getVariableAt(0)->setInt(4242);
    EXPECT_EQ(machine->stringText(forged), nullptr);
}

TEST_F(JavaMachineTest, TheResourceEnginesScriptEntriesServeWhileTheMachineLives) {
    ASSERT_NE(res_services.addClass, nullptr);
    ScriptClassSpec car{
        "Car", "Object", {{0, "id", "I"}}, {{0, "<init>", "(I)", SCRIPT_FIXTURE_EMPTY}}, {}};
    std::vector<std::uint8_t> bytes = script_fixture_stream_of({car});
    Class* carClass = res_services.addClass(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_NE(carClass, nullptr);
    EXPECT_EQ(machine->findClass("Car"), carClass);
    // Creating an object runs its constructor on a thread of its own, so the list is counted
    // before and after the call to show that none is left behind.
    int threads = 0;
    for (T_ListNode* n = machine->threadList()->first(); n != nullptr; n = n->next()) {
        ++threads;
    }
    // The second argument is the record id handed to the constructor: 0x10040 is entry 0x40 of
    // package 1. A null class gives a null object.
    Instance* object = res_services.newObject(carClass, 0x10040);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getClass(), carClass);
    EXPECT_EQ(res_services.newObject(nullptr, 1), nullptr);
    int after = 0;
    for (T_ListNode* n = machine->threadList()->first(); n != nullptr; n = n->next()) {
        ++after;
    }
    EXPECT_EQ(after, threads); // the "THRD-CREATE" thread is gone
    // A resource's hold pins the object against the collector.
    res_services.setHeldByResource(object, 1);
    EXPECT_NE(object->flags & VM_INSTANCE_PINNED, 0u);
    res_services.setHeldByResource(object, 0);
    EXPECT_EQ(object->flags & VM_INSTANCE_PINNED, 0u);
    // A game type's "script" line names the class without extension; the
    // name it hands over is not touched.
    std::string source = "class Hello { int x; }\n";
    // For the name X\Hello the source is taken from the src folder beside it, X\src\Hello.java,
    // and the result is written as X\Hello.class. Both kinds of slash reach the same file, as the
    // read below shows.
    ASSERT_EQ(sys_file_save("X\\src\\Hello.java", source.data(), static_cast<int>(source.size())),
              static_cast<int>(source.size()));
    const char name[] = "X\\Hello";
    EXPECT_EQ(res_services.compileSource(name), 1);
    EXPECT_STREQ(name, "X\\Hello");
    void* data = nullptr;
    EXPECT_GT(sys_file_read_all("X/Hello.class", &data), 0);
    sys_free(data);
    delete machine;
    // Cleared so that nothing reaches the deleted machine through the fixture's member afterwards.
    machine = nullptr;
    EXPECT_EQ(res_services.addClass, nullptr);
    EXPECT_EQ(res_services.newObject, nullptr);
    EXPECT_EQ(res_services.compileSource, nullptr);
    EXPECT_EQ(res_services.setHeldByResource, nullptr);
}

namespace {

// record_flush takes no arguments, so the machine and what was seen pass through these variables.
// A flushed_count still at -1 would mean that the hook was not called at all, while 0 would mean
// an empty finalized list.
JavaMachine* flushed_machine = nullptr;
int flushed_count = -1;
bool flushed_all_finalized = false;
bool flushed_without_classes = false;

void record_flush() {
    flushed_count = 0;
    // Starts as true only when no live instance is left; a single node without the finalized flag
    // then turns it false for good.
    flushed_all_finalized = flushed_machine->instanceList()->isEmpty();
    for (T_ListNode* n = flushed_machine->finalizedList()->first(); n != nullptr; n = n->next()) {
        ++flushed_count;
        flushed_all_finalized = flushed_all_finalized &&
                                (static_cast<Instance*>(n)->flags & VM_INSTANCE_FINALIZED) != 0;
    }
    flushed_without_classes = flushed_machine->classList() == nullptr;
    flushed_machine->clearAuxList();
}

} // namespace

// Destroying the machine logs the live count, finalizes live and queued
// instances once, deletes the classes, and only then lets the world flush.
TEST(JavaMachineShutdown, EveryPendingFinalizerRunsBeforeTheWorldFlushes) {
    setenv("VARNOK_LOG", "1", 1);
    WorkFolder folder(test_folder_name());
    res_engine.init();
    auto* machine = new JavaMachine;
    machine->bootstrap();
    std::vector<std::uint8_t> bytes = script_fixture_stream_of(script_fixture_system_classes());
    machine->addClass(bytes.data(), static_cast<int>(bytes.size()));
    machine->newString("one");
    machine->newString("two");
    // The two objects cover the states between live and gone: done has already run its finalizer,
    // while queued is only waiting for it. Neither belongs to the live count that the destructor
    // logs.
    Instance* queued = machine->findClass("Object")->newInstance();
    Instance* done = machine->findClass("Object")->newInstance();
    done->runFinalizer();
    queued->finalize(1);
    auto* custom = new Thread(machine, 0, VM_THREAD_NOT_STARTED, "THRD-CUSTOM");
    custom->scriptInstance = machine->findClass("Thread")->newInstance();
    flushed_machine = machine;
    // Installed just before the delete, so that it sees the machine from within its destructor. It
    // is reset afterwards because vm_services outlives this test.
    vm_services.flushDestructionQueues = record_flush;
    testing::internal::CaptureStderr();
    delete machine;
    std::string log = testing::internal::GetCapturedStderr();
    vm_services.flushDestructionQueues = nullptr;
    // The three live instances are the two strings and the Thread object. With queued and done
    // added, five are on the finalized list at the flush.
    EXPECT_NE(log.find("finalizeAll() (3 instances)\n"), std::string::npos) << log;
    EXPECT_EQ(flushed_count, 5);
    EXPECT_TRUE(flushed_all_finalized);
    EXPECT_TRUE(flushed_without_classes);
    EXPECT_EQ(vm_types.intType, nullptr);
    res_engine.deinit();
}

namespace {

// A game object of a script-only type, end to end: the type's "script" line
// compiles the class's source through the machine, its constructor stores the
// record id it is given, and the object the record holds survives collections
// until the record unloads.
TEST_F(JavaMachineTest, AGameObjectsScriptObjectIsHeldWhileItsRecordIsLoaded) {
    std::string source = "class Car { int id; Car(int i) { id = i; } }\n";
    ASSERT_EQ(sys_file_save("X\\src\\Car.java", source.data(), static_cast<int>(source.size())),
              static_cast<int>(source.size()));
    script_touch_file("cars.rpk");
    uint32_t index = res_engine.registerPackage("cars.rpk");
    ASSERT_NE(index, RES_NO_PACKAGE);
    std::string typeText = "script X\\Car.class\r\n";
    ResourceDescriptor type;
    type.type = UC_TGAME;
    // The package index fills the upper half of the id and the entry number the lower: with index
    // 1 this is 0x10040. The "gametype 64" line below refers to the same entry number.
    type.id = index << 16 | 64;
    type.dataLength = static_cast<uint32_t>(typeText.size());
    Resource* typeRecord = res_engine.createChild(type.id, 0, type, nullptr, 0, nullptr);
    typeRecord->load(typeText.data(), 1.0f);
    // Loading the type record is what compiled and added the class, so this has to succeed before
    // the object's record can create an instance of it.
    ASSERT_NE(machine->findClass("Car"), nullptr);

    std::string lines = "gametype 64\r\n";
    std::string data(8, '\0'); // no resources, no children
    // The explicit length 4 keeps the zero byte after the letters, which a plain C string would
    // drop. The record is then 8 + 4 + 4 + 13 = 29 bytes: the two empty counts, the tag, the
    // length and the line.
    data += std::string("RSD\0", 4);
    uint32_t length = static_cast<uint32_t>(lines.size());
    data.append(reinterpret_cast<const char*>(&length), 4);
    data += lines;
    ResourceDescriptor object;
    object.type = UC_IGAME;
    object.id = index << 16 | 1;
    object.flags = RIF_INSTANCE;
    object.dataLength = static_cast<uint32_t>(data.size());
    auto* record = static_cast<GameInstanceResource*>(
        res_engine.createChild(object.id, 0, object, nullptr, 0, nullptr));
    record->load(data.data(), 1.0f);
    Instance* held = record->data.scriptObject;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getVariable("id")->getInt(), static_cast<int>(object.id));
    EXPECT_NE(held->flags & VM_INSTANCE_PINNED, 0u);

    machine->gc();
    // The collector clears its mark again on what survives, so the next collection starts afresh.
    EXPECT_EQ(held->flags & VM_INSTANCE_MARKED, 0u);
    bool live = false;
    for (T_ListNode* n = machine->instanceList()->first(); n != nullptr; n = n->next()) {
        live = live || n == held;
    }
    EXPECT_TRUE(live);

    EXPECT_EQ(record->unload(0), 0);
    EXPECT_EQ(record->data.scriptObject, nullptr);
    EXPECT_EQ(held->flags & VM_INSTANCE_PINNED, 0u);
    // With the pin gone nothing holds the object, so this collection queues it. It is not freed
    // yet, and only its address is compared below.
    machine->gc();
    bool queued = false;
    for (T_ListNode* n = machine->finalizationQueue()->first(); n != nullptr; n = n->next()) {
        queued = queued || n == held;
    }
    EXPECT_TRUE(queued);
    delete record;
    delete typeRecord;
}

} // namespace

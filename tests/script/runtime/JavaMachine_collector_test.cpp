/*
 * Runs the garbage collector over small object graphs built by hand and checks what it queues,
 * what it keeps and when it starts. An unreachable object goes from the instance list to the
 * finalization queue, then through its finalizer to the finalized list, and clearAuxList empties
 * that list at the end. Fake services supply the world roots and the flush, while the log and the
 * trace record what the machine did.
 */
#include "script/runtime/JavaMachine.h"

#include "host/host_log_sink.h"
#include "script/runtime/Block.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/ScriptServices.h"
#include "script/runtime/ValueOperators.h"
#include "tests/script/script_run.h"

#include <set>
#include <string>

namespace {

const int kStatic = 0x08;
const int kNative = 0x40;

Instance* world_root = nullptr;
JavaMachine* flushed_machine = nullptr;

// Returns how many slots were filled, or 0 without writing when fewer than 3 are free. The null
// entries around the real root make sure the collector copes with gaps, and with a root that is
// itself null.
int fake_world_roots(Instance** roots, int room) {
    if (room < 3) {
        return 0;
    }
    roots[0] = nullptr;
    roots[1] = world_root;
    roots[2] = nullptr;
    return 3;
}

void fake_flush() {
    flushed_machine->clearAuxList();
}

void collect_log(const char* text, void* context) {
    *static_cast<std::string*>(context) += text;
}

// The cast relies on the list holding only instances. Collecting into a set drops the order, so
// tests compare membership alone.
std::set<Instance*> list_of(T_VmList* list) {
    std::set<Instance*> members;
    for (T_ListNode* node = list->first(); node != nullptr; node = node->next()) {
        members.insert(static_cast<Instance*>(node));
    }
    return members;
}

class CollectorTest : public RunTest {
public:
    void SetUp() override {
        RunTest::SetUp();
        run_trace().clear();
        world_root = nullptr;
        flushed_machine = machine;
        vm_services.worldRootInstances = fake_world_roots;
        vm_services.flushDestructionQueues = fake_flush;
        host_log_set_sink("", collect_log, &mainLog);
        machine->addNative("LMain;", "trace", "(I)I", native_trace);
        CodeClass main{"Main", "Object", {{kStatic, "keep", "LObject;"}}, {}};
        main.methods = {{kStatic | kNative, "trace", "(I)I"}};
        CodeClass node{"Node",
                       "Object",
                       {{0, "a", "LObject;"}, {0, "b", "LObject;"}, {0, "s", "LString;"}},
                       {}};
        CodeClass fin{"Fin", "Object", {}, {}};
        // The finalizer calls Main.trace with 1, so each run adds one entry to the trace and the
        // tests can count finalizers by its size.
        fin.methods = {{0, "finalize", "()V",
                        "BLOCK(OP:27(ARGS(OP:28(INT:1)), CALL_NAME(NAME(IDENT\"Main\", "
                        "IDENT\"trace\"))), RETURN, METHOD_EXIT)"}};
        loadCode({main, node, fin});
        // Loading may leave instances behind. The queue is drained, a collection queues what is
        // unreachable, those finalizers run and the finished objects are cleared, so that later
        // counts cover only what a test creates. The log is emptied last because gc writes to it.
        machine->runFinalization();
        machine->gc();
        machine->runFinalization();
        machine->clearAuxList();
        machine->created = 0;
        mainLog.clear();
    }
    // The sink points at mainLog, a member of this fixture, so it must be removed before the
    // fixture dies. It goes after the base teardown, which can still log. The services are global
    // and are reset for the tests that follow.
    void TearDown() override {
        RunTest::TearDown();
        host_log_set_sink("", nullptr, nullptr);
        vm_services = ScriptServices{};
    }
    Instance* make(const char* name) { return machine->findClass(name)->newInstance(); }
    void link(Instance* from, const char* field, Instance* to) {
        Variable* variable = from->getVariable(field);
        variable->setInstance(to);
    }
    std::string mainLog;
};

TEST_F(CollectorTest, RootsKeepTheirObjectsAndEverythingElseIsQueued) {
    world_root = make("Node");
    Instance* fromRoot = make("Node");
    link(world_root, "a", fromRoot);
    Instance* inLocal = make("Node");
    Instance* pinned = make("Node");
    pinned->flags |= VM_INSTANCE_PINNED;
    Instance* onlyNative = make("Node"); // held by this test alone
    // Object keep = new Node[3], its elements reached through the array class.
    Instance* array = new Instance;
    array->initialize(machine->lookupClass(nullptr, "[LNode;"), 3);
    Instance* element = make("Node");
    array->getArrayElement(1)->setInstance(element);
    machine->findClass("Main")->getStatic("keep")->setInstance(array);
    // A suspended thread's local.
    auto* thread = new Thread(machine, 0, 0, "THRD-SUSPENDED");
    auto* frame = new CallFrame(thread, machine->findClass("Main"), nullptr, nullptr, 2, "run");
    thread->pushFrame(frame);
    auto* local = new Variable(machine->internName(nullptr, "LNode;"), nullptr);
    local->setInstance(inLocal);
    frame->setLocal(1, local);

    EXPECT_EQ(machine->gc(), 1);
    EXPECT_EQ(list_of(machine->finalizationQueue()), std::set<Instance*>({onlyNative}));
    // Seven instances exist: the root, fromRoot, inLocal, pinned, the array, its element and
    // onlyNative. A C++ pointer is no root, so only the last is collected.
    EXPECT_EQ(mainLog, "gc: collected 1 of 7 instances\n");
    // Survivors must come out unmarked, or the next collection would start with stale marks.
    for (Instance* kept : {world_root, fromRoot, inLocal, pinned, array, element}) {
        EXPECT_EQ(kept->flags & VM_INSTANCE_MARKED, 0u);
    }
    pinned->flags &= ~static_cast<std::uint32_t>(VM_INSTANCE_PINNED);
    // Without its pin the object has nothing else holding it. The count is 1 again, so the object
    // already queued is not counted twice.
    EXPECT_EQ(machine->gc(), 1);
    thread->stop();
    delete thread;
    world_root = nullptr;
}

TEST_F(CollectorTest, TheTickCollectsAfterMoreThanAHundredCreations) {
    // Exactly 100 creations do not start a collection; the next one, making 101, does, and the
    // counter then returns to 0.
    for (int i = 0; i < 100; ++i) {
        make("Node");
    }
    machine->tick(1.0f);
    EXPECT_EQ(mainLog, "");
    make("Node");
    machine->tick(1.0f);
    EXPECT_EQ(mainLog, "gc: collected 101 of 101 instances\n");
    EXPECT_EQ(machine->created, 0);
}

TEST_F(CollectorTest, TicksFinalizeTenAtATime) {
    for (int i = 0; i < 25; ++i) {
        make("Fin");
    }
    EXPECT_EQ(machine->gc(), 25);
    std::vector<std::size_t> after;
    for (int i = 0; i < 3; ++i) {
        machine->tick(1.0f);
        after.push_back(run_trace().size());
    }
    // The trace size after each tick shows the batches: 10, 10 and the remaining 5. gc itself ran
    // no finalizer, or the first figure would be higher.
    EXPECT_EQ(after, (std::vector<std::size_t>{10, 20, 25}));
    EXPECT_EQ(machine->runFinalization(), 0);
}

TEST_F(CollectorTest, AQueuedObjectsStringsAndElementsOutliveItsFinalizer) {
    Instance* owner = make("Node");
    Instance* text = machine->newString("kept for the finalizer");
    owner->getVariable("s")->setInstance(text);
    Instance* array = new Instance;
    array->initialize(machine->lookupClass(nullptr, "[LObject;"), 2);
    Instance* other = make("Fin");
    owner->getVariable("a")->setInstance(array);
    array->getArrayElement(0)->setInstance(other);
    // Nothing roots the owner, so it is queued along with the array and the Fin object it reaches.
    machine->gc();
    // The String stays live while its owner waits for finalization.
    EXPECT_EQ(list_of(machine->instanceList()).count(text), 1u);
    EXPECT_EQ(machine->stringText(text), std::string("kept for the finalizer"));
    // The array's finalizer ran first: its elements are still there.
    array->runFinalizer();
    // Unlike the fields of an ordinary object, array elements survive the array's finalizer, since
    // the owner's finalizer has yet to run and may read them.
    EXPECT_EQ(array->getArrayElement(0)->getInstance(), other);
    machine->clearAuxList(); // the queue is not empty: nothing goes
    EXPECT_EQ(list_of(machine->finalizedList()).count(array), 1u);
    machine->runFinalization();
    machine->clearAuxList();
    EXPECT_TRUE(machine->finalizedList()->isEmpty());
}

TEST_F(CollectorTest, SurvivorsAreExactlyWhatAnIndependentWalkReaches) {
    std::vector<Instance*> nodes;
    for (int i = 0; i < 60; ++i) {
        nodes.push_back(make("Node"));
    }
    unsigned seed = 12345;
    // The fixed seed gives the same numbers on every run. Unsigned arithmetic wraps by definition,
    // and the upper bits are reduced to an index from 0 to 59.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % 60;
    };
    for (int i = 0; i < 50; ++i) {
        link(nodes[next()], (i & 1) != 0 ? "a" : "b", nodes[next()]);
    }
    world_root = nodes[next()];
    std::set<Instance*> reached;
    std::vector<Instance*> work{world_root};
    while (!work.empty()) {
        Instance* at = work.back();
        work.pop_back();
        // insert reports false for a node already seen, which ends the walk on cycles and shared
        // nodes.
        if (at == nullptr || !reached.insert(at).second) {
            continue;
        }
        work.push_back(at->getVariable("a")->getInstance());
        work.push_back(at->getVariable("b")->getInstance());
    }
    int collected = machine->gc();
    std::set<Instance*> queued = list_of(machine->finalizationQueue());
    EXPECT_EQ(collected, static_cast<int>(nodes.size() - reached.size()));
    for (Instance* node : nodes) {
        // Two bools that differ act as an exclusive or: a node is either reached or queued, never
        // both and never neither.
        EXPECT_NE(reached.count(node) == 1, queued.count(node) == 1);
    }
    world_root = nullptr;
}

} // namespace

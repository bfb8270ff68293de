/*
 * Runs threads of a small script class and watches which of them the machine's scheduler lets run.
 * The native mark puts the calling thread's id into a set shared by the whole process, so the set
 * shows who ran since it was last cleared. SetUp clears it, installs the natives and loads Main; a
 * test then starts threads, calls tick or runThreads, and reads the set or the length of the
 * thread list.
 */
#include "script/runtime/JavaMachine.h"

#include "platform/sys_clock.h"
#include "tests/script/script_run.h"

#include <chrono>
#include <set>
#include <thread>

namespace {

const int kStatic = 0x08;
const int kNative = 0x40;

std::set<int>& marks() {
    static std::set<int> ids;
    return ids;
}

std::intptr_t native_mark(CallInfo* info) {
    int id = 0;
    info->parseParameters(nullptr, &id);
    marks().insert(id);
    return 0;
}

std::intptr_t native_nap(CallInfo* info) {
    info->thread->sleep(100.0f);
    return 0;
}

class SchedulerTest : public RunTest {
public:
    void SetUp() override {
        RunTest::SetUp();
        marks().clear();
        machine->addNative("LMain;", "mark", "(I)V", native_mark);
        machine->addNative("LMain;", "nap", "()V", native_nap);
        const char* mark = "OP:27(ARGS(LOCAL_REF:0), CALL_NAME(NAME(IDENT\"mark\")))";
        // The loop's condition is the constant 1, so a spin thread does not finish by itself and
        // is ready to run at each tick. The method row below takes only the c_str pointer, so the
        // string has to stay unchanged through loadCode.
        spin = std::string("BLOCK(LOOP(OP:28(INT:1), THEN(") + mark +
               ", ELSE, BREAK), LOOP_END), RETURN, METHOD_EXIT)";
        CodeClass main{"Main", "Object", {}, {}};
        main.methods = {{kStatic | kNative, "mark", "(I)V"},
                        {kStatic | kNative, "nap", "()V"},
                        {kStatic, "spin", "(I)V", spin.c_str(), 1},
                        {kStatic, "sleepy", "(I)V",
                         "BLOCK(OP:27(ARGS(OP:28(INT:1)), CALL_NAME(NAME(IDENT\"mark\"))), "
                         "OP:27(ARGS, CALL_NAME(NAME(IDENT\"nap\"))), "
                         "OP:27(ARGS(OP:28(INT:2)), CALL_NAME(NAME(IDENT\"mark\"))), RETURN, "
                         "METHOD_EXIT)",
                         1}};
        loadCode({main});
    }
    // Reads first() again each round because deleting a thread takes it off the list. It comes
    // before the base TearDown since it still needs the machine.
    void TearDown() override {
        while (T_ListNode* node = machine->threadList()->first()) {
            auto* thread = static_cast<Thread*>(node);
            thread->stop();
            delete thread;
        }
        RunTest::TearDown();
    }
    // Pushes the argument first and then the argument count, 1, which the call expects on top of
    // the stack. The thread stays on the machine's list, and TearDown deletes it if no tick has
    // removed it before.
    Thread* start(const char* method, int id, int priority = 0) {
        auto* thread = new Thread(machine, priority, 0, "THRD-TEST");
        thread->pushValue(new Value(*intValue(id)));
        thread->pushValue(new Value(*intValue(1)));
        machine->findClass("Main")->callStatic(thread, method);
        return thread;
    }
    int threadCount() {
        int count = 0;
        for (T_ListNode* node = machine->threadList()->first(); node != nullptr;
             node = node->next()) {
            ++count;
        }
        return count;
    }
    std::string spin;
};

TEST_F(SchedulerTest, ThreeThreadsAtFiveMillisecondsRunOnePerTickInListOrder) {
    start("spin", 1);
    start("spin", 2);
    start("spin", 3);
    std::vector<std::set<int>> ticks;
    for (int i = 0; i < 4; ++i) {
        marks().clear();
        EXPECT_EQ(machine->tick(5.0f), 1);
        ticks.push_back(marks());
    }
    EXPECT_EQ(ticks, (std::vector<std::set<int>>{{1}, {2}, {3}, {1}}));
}

TEST_F(SchedulerTest, ASleeperWaitsForItsWakeTime) {
    // Timed from before the first tick: the nap starts inside it, so every tick
    // of the loop begins well before the wake time however the machine is loaded.
    double started = sys_time_ms();
    start("sleepy", 0);
    machine->tick(5.0f);
    EXPECT_EQ(marks(), std::set<int>({1}));
    // These ticks end 50 ms after the start, half way through the 100 ms nap, so mark 2 must still
    // be absent. The 125 ms wait that follows is longer than the whole nap.
    while (sys_time_ms() < started + 50.0) {
        machine->tick(5.0f);
    }
    EXPECT_EQ(marks(), std::set<int>({1}));
    std::this_thread::sleep_for(std::chrono::milliseconds(125));
    machine->tick(5.0f);
    EXPECT_EQ(marks(), std::set<int>({1, 2}));
}

TEST_F(SchedulerTest, PriorityBelowZeroNeverRunsAndStoppedThreadsGoAtTheNextVisit) {
    start("spin", 7, -1);
    Thread* victim = start("spin", 8);
    for (int i = 0; i < 3; ++i) {
        machine->tick(2.0f);
    }
    EXPECT_EQ(marks(), std::set<int>({8}));
    // The thread of priority -1 is skipped but stays listed. stop() alone does not shorten the
    // list; the next tick does, and victim must not be used after it.
    EXPECT_EQ(threadCount(), 2);
    victim->stop();
    machine->tick(2.0f);
    EXPECT_EQ(threadCount(), 1);
    EXPECT_EQ(machine->runThreads(0.0f, 0), 1); // the low one is skipped: a pass ends it
}

TEST_F(SchedulerTest, NoThreadsAtAllIsZero) {
    EXPECT_EQ(machine->runThreads(5.0f, 0), 0);
}

} // namespace

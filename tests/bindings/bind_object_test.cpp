/*
 * Drives the natives for pinning, wait and notify, and object texts from script code, then checks
 * the outcome in the machine itself: its live instance list, a lock's waiter count and the token
 * table. Script threads advance through tick, so each notify step needs ticks before its effect
 * can be read from the log.
 */
#include "tests/bindings/BindingsTest.h"

#include "script/runtime/Instance.h"

namespace {

using ObjectNativesTest = BindingsTest;

// Walks the machine's live list and compares class names in their descriptor form, "LKeeper;"; an
// instance without a name is not counted.
int keepers_alive(JavaMachine* machine) {
    int alive = 0;
    for (T_ListNode* node = machine->instanceList()->first(); node != nullptr;
         node = node->next()) {
        const char* name = static_cast<Instance*>(node)->getClassName();
        alive += name != nullptr && std::string(name) == "LKeeper;" ? 1 : 0;
    }
    return alive;
}

TEST_F(ObjectNativesTest, APinnedObjectSurvivesCollectionUntilUnpinned) {
    struct Row {
        int pin;
        int unpin;
        int finalized; // Keepers finalized after the step
        int alive;     // Keepers left in the live list
    };
    // The rows share one machine and build on each other: the Keeper pinned in row two is still
    // the one alive after row three, while the finalized count runs on from 1 to 2.
    static const Row kRows[] = {
        {0, 0, 1, 0}, // unreferenced: collected and finalized
        {1, 0, 1, 1}, // pinned: survives, the first one's count stays
        {1, 1, 2, 1}, // pinned and unpinned again: collected
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << "pin " << row.pin << " unpin " << row.unpin);
        EXPECT_EQ(call("dropKeeper", {intValue(row.pin), intValue(row.unpin)}).integer,
                  row.finalized);
        EXPECT_EQ(keepers_alive(machine), row.alive);
    }
}

TEST_F(ObjectNativesTest, NotifyWakesTheLatestWaiterAndNotifyAllTheRest) {
    call("startWaiters");
    tick(3);
    Instance* lock = natives("lock");
    ASSERT_NE(lock, nullptr);
    // Both threads must be waiting before the first notify, or the order of waking would prove
    // nothing.
    ASSERT_EQ(lock->waiterCount(), 2);
    EXPECT_NE(threadOf(natives("worker"))->flags & VM_THREAD_WAITING, 0u);
    EXPECT_EQ(logged, "");

    call("notifyOne");
    tick(3);
    EXPECT_EQ(logged, "second woke\n");
    EXPECT_EQ(lock->waiterCount(), 1);

    call("notifyEvery");
    tick(3);
    EXPECT_EQ(logged, "second woke\nfirst woke\n");
    EXPECT_EQ(lock->waiterCount(), 0);
}

} // namespace

namespace {

using ObjectTextTest = BindingsTest;

// "LNamed;<token>": the same text for one object, another for another, and
// the token stands for the object only while it lives.
TEST_F(ObjectTextTest, ToStringNamesTheClassAndTheObjectsToken) {
    callOn("Names", "make");
    Class* names = machine->findClass("Names");
    Instance* first = names->getStatic("first")->getInstance();
    const std::string text = callOn("Names", "nameOf", {intValue(1)}).text;
    ASSERT_EQ(text.rfind("LNamed;<", 0), 0u) << text;
    ASSERT_EQ(text.back(), '>');
    // The prefix "LNamed;<" is 8 characters and the closing '>' one more, so size - 9 leaves just
    // the digits.
    const std::string digits = text.substr(8, text.size() - 9);
    ASSERT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << digits;
    const int token = static_cast<int>(std::stoul(digits, nullptr, 16));
    EXPECT_EQ(sys_token_get(token, TOKEN_INSTANCE), first);

    EXPECT_EQ(callOn("Names", "nameOf", {intValue(1)}).text, text);
    const std::string other = callOn("Names", "nameOf", {intValue(2)}).text;
    EXPECT_NE(other, text);
    EXPECT_EQ(other.rfind("LNamed;<", 0), 0u);

    callOn("Names", "drop");
    // The token is looked up only after this call, once the dropped object is expected to be gone.
    machine->clearAuxList();
    EXPECT_EQ(sys_token_get(token, TOKEN_INSTANCE), nullptr);
}

} // namespace

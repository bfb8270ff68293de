/*
 * Exercises the plain GameType on real resource records: making and destroying a native instance,
 * passing its calls on to the object's script, and moving an object to another parent. The script
 * side is a recorder, so the tests read back method names, arguments and prepared answers, while
 * parent changes are read from the resource tree itself.
 */
#include "tests/world/WorldTest.h"

namespace {

using GameTypeBase = WorldTest;

// Keeps sibling order, so comparing the result checks position as well as membership; a childless
// parent gives an empty vector.
std::vector<Resource*> children(Resource* parent) {
    std::vector<Resource*> out;
    for (Resource* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
        out.push_back(child);
    }
    return out;
}

TEST_F(GameTypeBase, CreateBindsARecordAndDestroyAnswersOne) {
    GameType base;
    Resource* a = record(UC_IGAME);
    NativeInstance* made = base.createInstance(ref(a), "x");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->self.target(), a);
    EXPECT_EQ(made->flags, 0u);
    EXPECT_EQ(base.destroyInstance(made, 1), 1);
}

TEST_F(GameTypeBase, TheBaseForwardsToTheScript) {
    auto* base = new GameType;
    Resource* type = typeWith(base);
    Resource* a = object(type, true);
    NativeInstance* made = data(a).nativeInstance;
    base->update(made, 1.0f);
    base->reCreate(made, nullptr);
    base->control(made, 0.25f);
    base->drive(made, 0.25f);
    base->animate(made, 0.25f);
    // The answer is keyed by the object's data and the number 9, so getInfo returns 4 only if both
    // reach the script.
    script_calls.answers[{&data(a), 9}] = 4;
    EXPECT_EQ(base->getInfo(made, 9, 0), 4);
    static const char* const methods[] = {"update", "reCreate", "control",
                                          "drive",  "animate",  "getInfo"};
    // Stops here on a wrong count, since the loop below indexes six entries.
    ASSERT_EQ(script_calls.calls.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(script_calls.calls[i].method, methods[i]);
    }
    EXPECT_FLOAT_EQ(script_calls.calls[2].arguments[0].real, 0.25f);
}

TEST_F(GameTypeBase, SetParent) {
    auto* base = new GameType;
    Resource* type = typeWith(base);
    Resource* holder = record(UC_IGAME);
    Resource* a = object(type, false, holder);
    Resource* b = object(type, false, holder);
    Resource* other = record(UC_IGAME);
    NativeInstance* made = data(a).nativeInstance;
    // The current parent: nothing moves, not even among the siblings.
    base->setParent(made, ref(holder));
    // Unlinking a and appending it again would give b, a.
    EXPECT_EQ(children(holder), (std::vector<Resource*>{a, b}));
    // The object itself, or one below it, is refused.
    Resource* below = object(type, false, a);
    // Accepting either would close a loop in the parent chain.
    base->setParent(made, ref(a));
    base->setParent(made, ref(below));
    EXPECT_EQ(a->parentRecord(), holder);
    // Another parent: the object becomes its last child.
    Resource* first = record(UC_IGAME, other);
    base->setParent(made, ref(other));
    EXPECT_EQ(children(other), (std::vector<Resource*>{first, a}));
    EXPECT_EQ(children(holder), (std::vector<Resource*>{b}));
    ResourceRef empty;
    // An empty reference leaves the object under its present parent.
    base->setParent(made, empty);
    EXPECT_EQ(a->parentRecord(), other);
}

} // namespace

/*
 * Exercises a doubly linked list whose links live in the elements themselves, between a head and a
 * tail sentinel. The list does not own its elements: they may be locals or heap objects, and an
 * element's destructor takes it out of its list. Most checks read the order back through
 * values_of, which walks first and next.
 */
#include "platform/T_List.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// An element that counts its destructions.
struct Counted : T_ListNode {
    explicit Counted(int value, int* deaths = nullptr) : value(value), deaths(deaths) {}
    ~Counted() override {
        // A null counter means that the test does not care about destructions.
        if (deaths != nullptr) {
            ++*deaths;
        }
    }
    int value;
    int* deaths;
};

std::vector<int> values_of(const T_List& list) {
    std::vector<int> values;
    // next gives null after the last element, not the tail sentinel, so the cast meets real
    // elements only. It is unchecked: each element must be a Counted.
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        values.push_back(static_cast<Counted*>(node)->value);
    }
    return values;
}

} // namespace

TEST(T_List, NewListIsEmptyAndAppendKeepsOrder) {
    T_List list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.first(), nullptr);

    Counted a(1);
    list.append(&a);
    EXPECT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first(), &a);
    EXPECT_EQ(a.next(), nullptr);

    Counted b(2);
    Counted c(3);
    list.append(&b);
    list.append(&c);
    EXPECT_EQ(values_of(list), (std::vector<int>{1, 2, 3}));
}

TEST(T_List, PrependPutsTheNodeFirst) {
    T_List list;
    Counted a(1);
    Counted b(2);
    Counted c(3);
    list.prepend(&b);
    list.append(&c);
    list.prepend(&a);
    EXPECT_EQ(values_of(list), (std::vector<int>{1, 2, 3}));
    // Taking out the middle node must join its neighbours, or the walk would stop early or still
    // find 2.
    b.unlink();
    EXPECT_EQ(values_of(list), (std::vector<int>{1, 3}));
}

TEST(T_List, UnlinkJoinsNeighboursOrOnlyClearsLinks) {
    Counted loose(0);
    // unlink returns the node itself, also when it was in no list.
    EXPECT_EQ(loose.unlink(), &loose);
    EXPECT_FALSE(loose.isLinked());

    T_List list;
    Counted a(1);
    Counted b(2);
    Counted c(3);
    list.append(&a);
    list.append(&b);
    list.append(&c);
    b.unlink();
    EXPECT_FALSE(b.isLinked());
    EXPECT_EQ(values_of(list), (std::vector<int>{1, 3}));
    a.unlink();
    c.unlink();
    EXPECT_TRUE(list.isEmpty());
    list.append(&b); // an unlinked node can go into a list again
    EXPECT_EQ(values_of(list), (std::vector<int>{2}));
}

TEST(T_List, InsertBeforeAndAfterPlaceNextToTheElement) {
    T_List list;
    Counted a(1);
    Counted c(3);
    list.append(&a);
    list.append(&c);
    Counted b(2);
    c.insertBefore(&b);
    Counted first(0);
    a.insertBefore(&first); // before the first element: the new first
    Counted last(4);
    c.insertAfter(&last); // after the last element: the new last
    EXPECT_EQ(values_of(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.first(), &first);
    EXPECT_EQ(last.next(), nullptr);
    Counted late(5);
    list.append(&late); // the tail sentinel still follows the last element
    EXPECT_EQ(values_of(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(T_List, DeletingAnElementRemovesIt) {
    int deaths = 0;
    T_List list;
    auto* a = new Counted(1, &deaths);
    auto* b = new Counted(2, &deaths);
    list.append(a);
    list.append(b);
    // No unlink call comes first: the node's destructor has to repair the list, after which b is
    // the first element.
    delete a;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(values_of(list), (std::vector<int>{2}));
    delete b;
    EXPECT_TRUE(list.isEmpty());
}

TEST(T_List, DestructionLeavesElementsAliveAndUnlinked) {
    int deaths = 0;
    Counted a(1, &deaths);
    Counted b(2, &deaths);
    {
        // The inner scope makes the list die before its elements, the reverse of the other tests.
        // It must clear their links, or their own destructors would later write to sentinels that
        // are gone.
        T_List list;
        list.append(&a);
        list.append(&b);
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_FALSE(a.isLinked());
    EXPECT_FALSE(b.isLinked());
    EXPECT_EQ(a.next(), nullptr);
}

TEST(T_List, InitLinksForgetsElements) {
    T_List list;
    Counted a(1);
    list.append(&a);
    // Only the list is reset here; a is neither destroyed nor told, so it needs its own unlink
    // afterwards.
    list.initLinks();
    EXPECT_TRUE(list.isEmpty());
    a.unlink(); // its neighbours were the sentinels; clearing is all it may do now
    EXPECT_FALSE(a.isLinked());
}

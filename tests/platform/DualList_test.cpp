#include "platform/DualList.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

int count_in(const DualList& list, int slot) {
    int n = 0;
    for (DualListNode* node = list.first(slot); node != nullptr; node = node->next(slot)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(DualList, NodeInTwoListsStaysInSlotOneAfterUnlinkingSlotZero) {
    DualList tree;
    DualList typed;
    DualListNode a;
    DualListNode b;
    tree.appendSlot0(&a);
    tree.appendSlot0(&b);
    typed.append(1, &a);
    typed.append(1, &b);

    a.unlinkSlot(0);
    EXPECT_EQ(tree.first(0), &b);
    EXPECT_EQ(typed.first(1), &a);
    EXPECT_EQ(a.next(1), &b);
    EXPECT_TRUE(tree.isEmpty(1));

    b.unlink();
    EXPECT_TRUE(tree.isEmpty(0));
    EXPECT_EQ(count_in(typed, 1), 1);
}

// Destroying either list leaves no node linked into it; a later unlink of the
// node touches only live lists (the sanitizer build sees any write into the
// dead list's sentinels).
TEST(DualList, DestroyingEitherListUnlinksItsNodes) {
    DualListNode a;
    DualListNode b;
    auto slotZeroList = std::make_unique<DualList>();
    auto slotOneList = std::make_unique<DualList>();
    slotZeroList->appendSlot0(&a);
    slotZeroList->appendSlot0(&b);
    slotOneList->append(1, &a);
    slotOneList->append(1, &b);

    slotOneList.reset();
    EXPECT_FALSE(a.isLinked(1));
    EXPECT_FALSE(b.isLinked(1));
    EXPECT_EQ(count_in(*slotZeroList, 0), 2);
    a.unlink();
    EXPECT_EQ(slotZeroList->first(0), &b);

    // Slot 0's owner takes its nodes out of both slots.
    DualList other;
    other.append(1, &b);
    slotZeroList.reset();
    EXPECT_FALSE(b.isLinked(0));
    EXPECT_FALSE(b.isLinked(1));
    EXPECT_TRUE(other.isEmpty(1));
}

TEST(DualList, DeletingANodeUnlinksBothSlots) {
    DualList list;
    DualListNode keep;
    auto* gone = new DualListNode;
    list.appendSlot0(gone);
    list.appendSlot0(&keep);
    list.append(1, gone);
    delete gone;
    EXPECT_EQ(list.first(0), &keep);
    EXPECT_TRUE(list.isEmpty(1));
}

#include "net/Net_Node.h"

#include "net/Net_QEData.h"
#include "tests/net/NetFixtures.h"

#include <gtest/gtest.h>

using namespace net_test;

TEST(Net_Node, EveryTreeLinkCountsAReference) {
    Net_NodePtr parent(new Net_Node);
    Net_NodePtr first(new Net_Node);
    Net_NodePtr second(new Net_Node);
    parent->addChild(first.get());
    parent->addChild(second.get());
    EXPECT_EQ(parent->child(), first.get());
    EXPECT_EQ(first->next(), second.get());
    EXPECT_EQ(second->previous(), first.get());
    EXPECT_EQ(second->parent(), parent.get());
    EXPECT_EQ(parent->references(), 3); // the holder and two parent links
    EXPECT_EQ(first->references(), 3);  // holder, first-child link, previous link
    EXPECT_EQ(second->references(), 2); // holder, next link
    EXPECT_FALSE(parent->isRemote());
    EXPECT_EQ(parent->id(), -1);

    parent->addChild(first.get()); // already placed: stays where it is
    EXPECT_EQ(second->next(), nullptr);

    Net_Node* walked = parent->firstChild();
    EXPECT_EQ(walked, first.get());
    EXPECT_EQ(first->references(), 4);
    walked->release();
    // Links count both ways: a detached tree goes only when it is removed.
    parent->remove();
    EXPECT_EQ(parent->references(), 1);
    EXPECT_EQ(first->references(), 1);
}

TEST(Net_Node, AttachingGivesEveryReachableNodeALocalIdAndDueCreateRecords) {
    TestSession me(kMe, {kPeer});
    // A detached subtree: a with children b and c, c with child d.
    Net_NodePtr a(new Net_Node);
    Net_NodePtr b(new Net_Node);
    Net_NodePtr c(new Net_Node);
    Net_NodePtr d(new Net_Node);
    a->addChild(b.get());
    a->addChild(c.get());
    c->addChild(d.get());
    a->queueMessage(new Net_QEData(4, Net_UserMask::of(1)));
    EXPECT_EQ(a->outgoing().count(), 1);
    me.root->addChild(a.get());
    EXPECT_EQ(a->id(), 1);
    // The next sibling's chain comes before the children of each node.
    EXPECT_EQ(b->id(), 2);
    EXPECT_EQ(c->id(), 3);
    EXPECT_EQ(d->id(), 4);
    EXPECT_EQ(a->outgoing().count(), 0); // attaching drops what was queued
    for (Net_Node* node : {a.get(), b.get(), c.get(), d.get()}) {
        EXPECT_EQ(node->session(), &me.session);
        EXPECT_EQ(me.session.nodeByKey(node->id()), node);
        EXPECT_EQ(node->createNeededFor(), Net_UserMask::of(1));
    }
    EXPECT_EQ(me.session.root()->id(), 0);
}

TEST(Net_Node, AMessageIsPendingForTheUsersHoldingSlotsWhenItIsQueued) {
    TestSession me(kMe, {kPeer});
    Net_Node* node = me.add(new Net_Node);
    node->queueMessage(new Net_QEData(4, Net_UserMask::none()));
    me.session.insertUser(kThird);
    node->queueMessage(new Net_QEData(4, Net_UserMask::none()));
    node->queueMessage(new Net_QEData(4, Net_UserMask::of(2))); // its own users stay
    ASSERT_EQ(node->outgoing().count(), 3);
    const Net_QueueElement* element = node->outgoing().first();
    EXPECT_EQ(element->pendingUsers(), Net_UserMask::of(1));
    EXPECT_EQ(element->next()->pendingUsers(), Net_UserMask(0b110));
    EXPECT_EQ(element->next()->next()->pendingUsers(), Net_UserMask::of(2));

    node->forgetUsers(Net_UserMask::of(1));
    EXPECT_EQ(node->outgoing().count(), 2);
    EXPECT_EQ(node->createNeededFor(), Net_UserMask::of(2));

    // Alone, or detached, there is nobody to send to.
    TestSession alone(kMe);
    Net_Node* lonely = alone.add(new Net_Node);
    lonely->queueMessage(new Net_QEData(4, Net_UserMask::none()));
    EXPECT_EQ(lonely->outgoing().count(), 0);
}

TEST(Net_Node, RemovingTakesTheSubtreeOutOfTheTreeAndTheSession) {
    TestSession me(kMe, {kPeer});
    Net_NodePtr a(me.add(new Net_Node));
    Net_NodePtr b(me.add(new Net_Node, a.get()));
    Net_NodePtr c(me.add(new Net_Node, b.get()));
    Net_NodePtr d(me.add(new Net_Node, a.get()));
    Net_NodePtr after(me.add(new Net_Node));
    a->remove();
    for (Net_Node* node : {a.get(), b.get(), c.get(), d.get()}) {
        EXPECT_EQ(node->session(), nullptr);
        EXPECT_EQ(node->id(), -1);
        EXPECT_EQ(node->parent(), nullptr);
        EXPECT_EQ(node->child(), nullptr);
        EXPECT_EQ(node->next(), nullptr);
        ASSERT_EQ(node->incoming().count(), 1);
        EXPECT_EQ(node->incoming().first()->typeId(), 4);
        EXPECT_EQ(node->references(), 1); // only the test's holder is left
    }
    EXPECT_EQ(me.root->child(), after.get());
    EXPECT_EQ(after->previous(), nullptr);
    EXPECT_EQ(me.session.nodeByKey(1), nullptr);
    EXPECT_EQ(me.session.nodeByKey(5), after.get());
    // Each local node's removal is told to the other users.
    EXPECT_EQ(me.session.outgoingMessages().count(), 4);
}

TEST(Net_Node, ADeepTreeIsRemovedWithoutRecursion) {
    TestSession me(kMe);
    Net_NodePtr top(me.add(new Net_Node));
    Net_Node* below = top.get();
    for (int depth = 0; depth < 100000; ++depth) {
        below = me.add(new Net_Node, below);
    }
    top->remove();
    EXPECT_EQ(top->child(), nullptr);
    EXPECT_EQ(me.root->child(), nullptr);
}
